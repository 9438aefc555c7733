#pragma once
// What rows of the register editor do with the camera: the messages built
// from the rows' text are sent in order through the camera session, on the
// camera's thread, and what came back is handed to the window, which shows
// the data and the failures.

#include <functional>
#include <string>
#include <vector>

#include "camera/RegisterEditorMessages.h"
#include "comm/CommStatus.h"

class CameraSession;

namespace sltx::editor {

enum class RowOutcome { Done, InputError, CommFailed };

// Plain OK box with the input error's text and the application title.
void ShowInputError(InputError error);

// How far a run of rows got.
struct RowsResult {
    int done = 0;                    // rows exchanged
    Status status;                   // the failure that ended the run
    bool stopped = false;            // its owner asked it to stop between two rows
    std::vector<std::string> data;   // read rows: the register's digits of each row done
};

// Step n (from 1) of total is about to start; a stop check asked before every row after the first.
using RowProgress = std::function<void(int n, int total)>;
using RowStop = std::function<bool()>;

// W rows: SendFrame of each write message. R rows: SendAndReceive of each
// read message, the data taken from the reply in the area's width.
RowsResult SendRows(CameraSession& camera, const std::vector<std::string>& payloads, bool read, Area area,
                    const RowProgress& progress = {}, const RowStop& stop = {});

// The opening write-enable message.
Status SendWriteEnable(CameraSession& camera);

} // namespace sltx::editor
