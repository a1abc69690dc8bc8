"""The exception of a failed call, shaped as Windows' Python COM clients raise it."""


class com_error(Exception):  # noqa: N801 - the name Windows scripts catch
    """A COM call failed.

    args is (hresult, strerror, excepinfo, argerror):
      hresult    the HRESULT, a signed 32-bit integer (-2147352570 for DISP_E_UNKNOWNNAME)
      strerror   the HRESULT's text ("Unknown name.")
      excepinfo  None, or for DISP_E_EXCEPTION the object's exception as (wCode, source,
                 description, helpfile, helpcontext, scode)
      argerror   None, or for an argument that was refused its index among the arguments as
                 Invoke counts them (the last argument is 0)
    detail says more where the client library explained a failure (which ProgID, which file)."""

    def __init__(self, hresult, strerror, excepinfo=None, argerror=None, detail=None):
        super().__init__(hresult, strerror, excepinfo, argerror)
        self.hresult = hresult
        self.strerror = strerror
        self.excepinfo = excepinfo
        self.argerror = argerror
        self.detail = detail

    def __str__(self):
        text = "(%d, %r, %r, %r)" % self.args
        return text + ": " + self.detail if self.detail else text
