// A component on scripted devices whose Save dialog answers at once and whose encoder library
// is a spy (or the real one), for the export's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bstr_holder.h"
#include "file_bytes.h"
#include "library_redirect.h"
#include "record.h"
#include "save_dialog.h"
#include "scoped_env.h"
#include "scripted_device.h"
#include "spy_log.h"
#include "temp_dir.h"
#include "uncounted_object.h"

namespace tavrel::testing {

class SaveRecordFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        env.Set("TAVREL_SPY_LOG", spyLog);
        dialog.emplace(SaveDialogSeam(),
                       std::make_shared<AnsweringSaveDialog>([this](FileNameBuffer& name) {
                           ++dialogs;
                           proposed = name.data();
                           if (duringDialog) {
                               duringDialog();
                           }
                           if (!answer) {
                               return false;
                           }
                           name.fill('\0');
                           answer->copy(name.data(), name.size() - 1);
                           return true;
                       }));
    }
    void TearDown() override { dialog.reset(); }

    // Records `samples` under `key` through the scripted input.
    void RecordClip(const std::u16string& key, const std::vector<std::int16_t>& samples) {
        record->StartRecord(Bstr(key));
        Bytes bytes;
        for (std::int16_t s : samples) {
            const auto bits = static_cast<std::uint16_t>(s);
            bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
        }
        devices.script().Capture(bytes);
        record->StopRecord();
    }

    void Save(const std::u16string& defaultName = u"take.mp3") {
        EXPECT_EQ(record->SaveRecord(Bstr(defaultName)), S_OK);
    }

    std::vector<std::string> SpyCalls() const { return CallNames(ReadSpyLog(spyLog)); }

    ScopedScriptedDevices devices;
    TempDir dir;
    ScopedEnv env;
    const std::string spyLog = dir.File("spy.log");
    const std::string target = dir.File("out.mp3");
    std::unique_ptr<UncountedObject<CRecord>> record = std::make_unique<UncountedObject<CRecord>>();

    // The dialog: how often it was shown, the name it proposed, the path it answers (none:
    // cancelled), and what the client does while it is open.
    int dialogs = 0;
    std::string proposed;
    std::optional<std::string> answer = target;
    std::function<void()> duringDialog;

  private:
    std::optional<ScopedReplacement<SaveDialog>> dialog;
};

}  // namespace tavrel::testing
