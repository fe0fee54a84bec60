#pragma once

#include "hid/ControllerReports.h"
#include "hid/HidHandler.h"

#include <atomic>
#include <cstddef>

class HidUtil;

/**
    The USB HID transport as the rest of the program sees it: holds the controller through a
    HidUtil, keeps the state its owner reads (connected, last input report), and passes the
    device events on to the owner.

    initialize, finalize, the destructor and the callbacks run on the message thread; sendData
    and sendRequest run on the update worker thread.
*/
class HidCtrl : public HidHandler
{
public:
    HidCtrl();
    ~HidCtrl() override;

    /** Creates and registers the HidUtil and looks for the controller. True when it is held. */
    bool initialize (HidHandler* owner, int kind);

    /** Sends the bytes as one output report. False when not connected, else whether the
        system accepted the report. */
    bool sendData (unsigned char* data, unsigned long length);

    /** Sends a request whose answer the caller waits for: as sendData, but true as soon as the
        report is handed to the device's writer, without waiting for the write; a report that
        does not go out shows as an answer that does not come. */
    bool sendRequest (unsigned char* data, unsigned long length);

    /** Forgets the owner, then finalises and deletes the HidUtil. */
    void finalize();

    //==============================================================================
    void removalCallBack() override;
    void matchingCallBack() override;
    void inputCallBack (int) override;

    //==============================================================================
    HidHandler* m_pHandler = nullptr;
    HidUtil* m_pHidUtil = nullptr;
    std::atomic<int> m_connected { 0 };    ///< 1 while the controller is held; read by the worker
    int m_version = 0;                     ///< the device's version number in decimal
    unsigned char m_input[REPORT_SIZE] {}; ///< the last input report passed on
    std::size_t m_inputLength = 0;         ///< valid bytes in m_input, 0 to REPORT_SIZE

private:
    HidCtrl (const HidCtrl&) = delete;
    HidCtrl& operator= (const HidCtrl&) = delete;
};
