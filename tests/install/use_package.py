"""The installed Python package: creates the object, calls it, says where tavrel came from."""
import tavrel

with tavrel.Dispatch("Tavrel.Record") as recorder:
    recorder.StopPlay()
print(tavrel.__file__)
