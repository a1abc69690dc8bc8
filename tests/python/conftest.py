"""The module registered in a registry of the test run's own, the package imported from the
build tree (CTest sets TAVREL_MODULE_PATH, TAVREL_REGSVR and PYTHONPATH)."""

import os
import shutil
import subprocess
import tempfile

import pytest


@pytest.fixture(scope="session", autouse=True)
def registry():
    module = os.environ.get("TAVREL_MODULE_PATH")
    regsvr = os.environ.get("TAVREL_REGSVR")
    if not module or not regsvr:
        pytest.exit("TAVREL_MODULE_PATH and TAVREL_REGSVR name the module and tavrel-regsvr "
                    "(ctest sets them)", returncode=2)
    folder = tempfile.mkdtemp(prefix="tavrel-python-")
    saved = {name: os.environ.get(name) for name in ("XDG_CONFIG_HOME", "XDG_CONFIG_DIRS")}
    # Only what this run registers: no registry of the user's or of the machine's.
    os.environ["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
    os.environ["XDG_CONFIG_DIRS"] = os.path.join(folder, "system")
    subprocess.run([regsvr, "-s", module], check=True)
    yield folder
    for name, value in saved.items():
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = value
    shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture
def recorder():
    import tavrel
    with tavrel.Dispatch("Tavrel.Record") as record:
        yield record
