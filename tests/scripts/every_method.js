// Every method of Tavrel.Record through late binding from JScript, to be heard on the output:
// a second of tone is recorded from the default input, then played with a pause after 0.4 s
// (0.4 s of tone, silence, the remaining 0.6 s), then played again and stopped after 0.3 s.
// Between them come the calls the component ignores, and the errors of late binding.
// Exit code: 0, or the number of the first step that did not behave.
var step = 0;

function fail(what) {
    WScript.Echo("step " + step + ": " + what);
    WScript.Quit(step);
}

// Calls `action`; it must not throw.
function ok(what, action) {
    ++step;
    try {
        action();
    } catch (e) {
        fail(what + " threw " + e.number + " " + e.description);
    }
}

// Calls `action`; it must throw `number` (the HRESULT the engine reports).
function fails(what, number, action) {
    ++step;
    try {
        action();
    } catch (e) {
        if (e.number !== number) {
            fail(what + " threw " + e.number + ", expected " + number);
        }
        return;
    }
    fail(what + " did not throw");
}

// WScript.Sleep, or where the script host lacks it (Wine's cscript) a watch on the clock.
function wait(milliseconds) {
    var deadline = new Date().getTime() + milliseconds;
    try {
        WScript.Sleep(milliseconds);
    } catch (e) {
        while (new Date().getTime() < deadline) {
        }
    }
}

function main() {
    var recorder = null;
    ok("creating Tavrel.Record", function () { recorder = new ActiveXObject("Tavrel.Record"); });

    // Nothing recorded or playing: ignored.
    ok("StopRecord while idle", function () { recorder.StopRecord(); });
    ok("PausePlay while idle", function () { recorder.PausePlay(); });
    ok("ResumePlay while idle", function () { recorder.ResumePlay(); });
    ok("StopPlay while idle", function () { recorder.StopPlay(); });
    ok("PlayRecord of an unknown key", function () { recorder.PlayRecord("nothing"); });

    ok("StartRecord", function () { recorder.StartRecord("tone"); });
    ok("StartRecord while recording", function () { recorder.StartRecord("other"); });
    wait(1000);
    ok("StopRecord", function () { recorder.StopRecord(); });

    ok("PlayRecord", function () { recorder.PlayRecord("tone"); });
    ok("StartRecord while playing", function () { recorder.StartRecord("other"); });
    ok("ResumePlay while playing", function () { recorder.ResumePlay(); });
    wait(400);
    ok("PausePlay", function () { recorder.PausePlay(); });
    ok("PausePlay while paused", function () { recorder.PausePlay(); });
    wait(700);
    ok("ResumePlay", function () { recorder.ResumePlay(); });
    wait(1200);

    ok("PlayRecord again", function () { recorder.PlayRecord("tone"); });
    wait(300);
    ok("StopPlay", function () { recorder.StopPlay(); });
    wait(500);

    // Late binding's errors: an unknown member, a missing argument, a class that is not there.
    fails("an unknown member", -2146827850 /* 438, no such property or method */,
          function () { recorder.Frobnicate(); });
    fails("PlayRecord without its argument", -2147352562 /* DISP_E_BADPARAMCOUNT */,
          function () { recorder.PlayRecord(); });
    fails("an unregistered class", -2146827859 /* 429, cannot create object */,
          function () { new ActiveXObject("Tavrel.NoSuchClass"); });
    ok("a call after the errors", function () { recorder.StopPlay(); });

    recorder = null;
    CollectGarbage();
}

// Wine's cscript ends a script that throws with exit code 0: nothing may escape.
try {
    main();
} catch (e) {
    WScript.Echo("uncaught after step " + step + ": " + e.number + " " + e.description);
    WScript.Quit(100);
}
WScript.Quit(0);
