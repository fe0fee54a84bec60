#pragma once

/** The controller's reports, both ways: 64 bytes, without a report number, byte 0 the target the
    report is for or comes from. The update protocol's own fields build on these. */
constexpr int REPORT_SIZE = 64;
constexpr int FLD_TARGET = 0;

/** The device's own target, the lowest of the protocol's: an input report that names a lower
    one is no answer, and is not passed on. */
constexpr unsigned char TGT_SYSTEM = 0xF0;
