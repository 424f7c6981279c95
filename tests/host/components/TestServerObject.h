/*
 * Declares the test server's one interface, its class id and ProgID, and CTestServerObject, whose
 * answer returns 42 so tests can tell a working object from a failed creation.
 */
#pragma once
#include "platform/com/ComObject.h"

// The one class of the test component library libvqtestserver.so.
struct ITestServerObject : IUnknown {
    static constexpr IID iid{0x7e57e001, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
    using Base = IUnknown;

    virtual int answer() = 0;

protected:
    ~ITestServerObject() = default;
};

inline constexpr CLSID CLSID_TestServerObject{
    0x7e57e001, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
inline constexpr const char* kTestServerProgId = "vqtest.ServerObject";

class CTestServerObject : public ComObject<ITestServerObject> {
public:
    int answer() override { return 42; }
};
