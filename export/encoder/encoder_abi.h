// How the encoder library's entry points are called and exported: the C calling convention
// (spelled out on 32-bit Windows, where it is not the only one) and default visibility.
// The one platform conditional of the encoder binding lives here.
#pragma once

#if defined(_WIN32)
#define TAVREL_ENCODER_CALL __cdecl
#define TAVREL_ENCODER_EXPORT __declspec(dllexport)
#else
#define TAVREL_ENCODER_CALL
#define TAVREL_ENCODER_EXPORT __attribute__((visibility("default")))
#endif
