// The device factory's texts are the platform's own for every code it knows.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "device.h"

namespace tavrel {
namespace {

// Compares the error texts of the factory from MakePlatformDeviceFactory with those the wave
// functions give directly. Known codes must match word for word, and a code the platform rejects
// must yield a fallback text containing its number.
template <typename GetText>
std::string PlatformText(GetText getText, UINT code) {
    char text[512] = {};
    EXPECT_EQ(getText(code, text, sizeof(text)), MMSYSERR_NOERROR) << "code " << code;
    return text;
}

TEST(WinmmErrorText, KnownCodesGiveThePlatformsText) {
    const auto factory = MakePlatformDeviceFactory();
    const std::array<UINT, 10> codes = {
        MMSYSERR_NOERROR,     MMSYSERR_ERROR,    MMSYSERR_BADDEVICEID, MMSYSERR_ALLOCATED,
        MMSYSERR_INVALHANDLE, MMSYSERR_NODRIVER, MMSYSERR_INVALPARAM,  WAVERR_BADFORMAT,
        WAVERR_STILLPLAYING,  WAVERR_UNPREPARED};
    for (UINT code : codes) {
        const std::string input = factory->InputErrorText(code);
        const std::string output = factory->OutputErrorText(code);
        // Without this, two empty strings would compare equal and pass.
        EXPECT_FALSE(input.empty()) << "code " << code;
        EXPECT_EQ(input, PlatformText(waveInGetErrorTextA, code));
        // Input and output texts are checked separately because each has its own platform
        // function.
        EXPECT_EQ(output, PlatformText(waveOutGetErrorTextA, code));
    }
}

TEST(WinmmErrorText, CodeWithoutPlatformTextIsNamed) {
    const auto factory = MakePlatformDeviceFactory();
    char text[512] = {};
    // Establishes the precondition: if the platform knew this code, the fallback would not be
    // exercised.
    ASSERT_NE(waveInGetErrorTextA(0xBEEF, text, sizeof(text)), MMSYSERR_NOERROR);
    // The code appears in decimal: 0xBEEF is 48879.
    EXPECT_EQ(factory->InputErrorText(0xBEEF), "Unknown wave input error 48879.");
    EXPECT_EQ(factory->OutputErrorText(0xBEEF), "Unknown wave output error 48879.");
}

}  // namespace
}  // namespace tavrel
