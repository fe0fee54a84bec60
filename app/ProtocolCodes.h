#pragma once

#include "hid/ControllerReports.h"

// The wire format of the controller's update protocol: byte 0 of every 64-byte report is the
// target, byte 1 the command of a request or the code of its answer. Bytes that a request does
// not name are 0. Integers in requests are 32-bit little-endian; the version word in the
// answer is 32-bit big-endian, as in the update file.

/** Where every report keeps its command or answer code, after its target (FLD_TARGET). */
constexpr int FLD_CODE = 1;

/** Targets: the device (TGT_SYSTEM), or one of the update areas (the area's id). */
constexpr unsigned char TGT_AREA0 = 0xF1;
constexpr unsigned char TGT_AREA1 = 0xF2;
constexpr unsigned char TGT_AREA2 = 0xF7;

/** Requests. */
constexpr unsigned char CMD_MODE = 0x00;
constexpr unsigned char CMD_VERSION = 0x01;
constexpr unsigned char CMD_ADDR = 0x02;
constexpr unsigned char CMD_DATA = 0x03;
constexpr unsigned char CMD_SUM = 0x04;
constexpr unsigned char CMD_VERIFY = 0x05;
constexpr unsigned char CMD_FINISH = 0x06;
constexpr unsigned char CMD_LAST = 0x07;
constexpr unsigned char CMD_PREPARE = 0x08;
constexpr unsigned char CMD_REBOOT = 0x09;

/** The fields of the requests that carry any. */
constexpr int REQ_ADDRESS = 2; ///< CMD_PREPARE, CMD_ADDR: device address, 32-bit
constexpr int REQ_MARKER = 6;  ///< CMD_PREPARE, CMD_ADDR: always REQ_MARKER_VALUE
constexpr unsigned char REQ_MARKER_VALUE = 0xFF;
constexpr int REQ_LENGTH = 7;      ///< CMD_PREPARE, CMD_ADDR: length in bytes, 32-bit
constexpr int REQ_DATA = 2;        ///< CMD_DATA: the chunk's bytes, up to the report's end
constexpr int REQ_LAST_LENGTH = 2; ///< CMD_LAST: the length of the block's last chunk, one byte
constexpr int REQ_SUM = 2;         ///< CMD_SUM: the block's byte sum, 32-bit

/** The most block bytes one CMD_DATA carries. */
constexpr int DATA_CHUNK_SIZE = REPORT_SIZE - REQ_DATA;

/** The bytes of one block, which a CMD_ADDR announces and the controller sums and verifies
    whole; an area's last block may be shorter. */
constexpr int BLOCK_SIZE = 0x20000;

/** Answers. */
constexpr unsigned char RSP_OK = 0x80;
constexpr unsigned char RSP_ERROR = 0x81;
constexpr unsigned char RSP_VERSION = 0x82;
constexpr unsigned char RSP_BUSY_A = 0x83;
constexpr unsigned char RSP_BUSY_B = 0x84;
constexpr unsigned char RSP_DONE = 0x85;
constexpr unsigned char RSP_UPDATE_MODE = 0x8B;

/** The fields of the answers that carry any. */
constexpr int ANS_REASON = 2;       ///< RSP_ERROR: the error reason, one byte
constexpr int ANS_VERSION_WORD = 2; ///< RSP_VERSION: the version word, 32-bit big-endian
constexpr int ANS_VERSION_TEXT = 7; ///< RSP_VERSION: four characters; byte 6 is unused

/** The reasons of an error answer. Reasons 1 to 4 give the identifiers ERR_DEV_REASON_1 to
    ERR_DEV_REASON_4 where a step expects them; reason 5 is refused by the exchange itself,
    whatever the request was. */
constexpr unsigned char REASON_1 = 1;
constexpr unsigned char REASON_2 = 2;
constexpr unsigned char REASON_3 = 3;
constexpr unsigned char REASON_4 = 4;
constexpr unsigned char REASON_GENERAL = 5;
