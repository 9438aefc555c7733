#pragma once
// One camera as its owner sees it: the 72 stored register values, the
// connection to the camera (channel, protocol state, lost line) and the
// register traffic that keeps the two in step. Any number of sessions may
// exist in one process; each is used from one thread at a time. Every call
// returns a typed result; nothing is shown to the user.

#include <cstdint>
#include <functional>

#include "camera/RegisterValues.h"
#include "comm/CameraConnection.h"
#include "comm/CommStatus.h"

// How far a run over every register got.
struct RegisterRunResult {
    sltx::Status status;
    int completed = 0;     // rows done before the run ended
    int total = 0;         // rows the run has
    int failedIndex = -1;  // register index of the row that failed, -1 when none did
    bool stopped = false;  // its owner asked it to stop between two rows

    bool Ok() const { return status.Ok(); }
};

class CameraSession {
public:
    // Told the register index of each row a run is about to send, and its
    // place: row n of total (n counts from 1).
    using RowProgress = std::function<void(int index, int n, int total)>;
    // Asked before every row after the first: true ends the run there.
    using StopRequested = std::function<bool()>;

    CameraSession();
    ~CameraSession();
    CameraSession(const CameraSession&) = delete;
    CameraSession& operator=(const CameraSession&) = delete;

    CameraConnection& Connection() { return m_connection; }
    const CameraConnection& Connection() const { return m_connection; }
    RegisterValues& Values() { return m_values; }
    const RegisterValues& Values() const { return m_values; }

    // Writes one register and, once the camera took it, stores the value.
    // value: the stored value changed.
    sltx::Result<bool> WriteRegister(int index, int32_t value);
    // Reads one readable register into the stored values (a register the
    // camera cannot report is left as it is). value: the stored value changed.
    sltx::Result<bool> ReadRegister(int index);
    // Every register of the write-all sequence, in table order; stops at the
    // first failure.
    RegisterRunResult WriteAll(const RowProgress& progress = {}, const StopRequested& stop = {});
    // Every readable register, in table order; stops at the first failure.
    RegisterRunResult ReadAll(const RowProgress& progress = {}, const StopRequested& stop = {});

    // Rows of the two runs.
    static int WriteAllRows();
    static int ReadAllRows();

private:
    // Runs step over every row with the flag, in table order, until one fails.
    RegisterRunResult RunRows(uint32_t flag, const RowProgress& progress, const StopRequested& stop,
                              const std::function<sltx::Result<bool>(int index)>& step);

    RegisterValues m_values;
    CameraConnection m_connection;
};
