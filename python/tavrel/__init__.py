"""Tavrel's automation objects from Python, by late binding through the client library
libtavrel-client.so:

    import tavrel
    recorder = tavrel.Dispatch("Tavrel.Record")
    recorder.StartRecord("greeting")

Each attribute of the proxy is a member of the object, looked up with GetIDsOfNames and called
with Invoke (positional and keyword arguments). A failed call raises tavrel.com_error with
hresult, strerror, excepinfo and argerror; a name the object lacks raises AttributeError. The
object is released when its proxy is collected, or at the end of a `with` block. The same
script runs on Windows with win32com.client.Dispatch in place of tavrel.Dispatch."""

from ._dispatch import Dispatch, DispatchProxy
from ._errors import com_error

__all__ = ["Dispatch", "DispatchProxy", "com_error"]
