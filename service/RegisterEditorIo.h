#pragma once
// What one row of the register editor does with the camera: build the
// message from the row's text, report an input error, or exchange it through
// the camera data object and report a communication failure. The editor's
// window only collects the text and shows the result.

#include <string>
#include <string_view>

#include "camera/RegisterEditorMessages.h"

class CameraSession;

namespace sltx::editor {

enum class RowOutcome { Done, InputError, CommFailed };

// Plain OK box with the input error's text and the application title.
void ShowInputError(InputError error);

// W of one row: SendFrame of the write message.
RowOutcome WriteRow(CameraSession& camera, Mode mode, Area area, std::string_view address, std::string_view data);
// R of one row: SendAndReceive of the read message; on success data gets the
// register's digits from the reply, otherwise it is left alone.
RowOutcome ReadRow(CameraSession& camera, Mode mode, Area area, std::string_view address, std::string& data);
// The opening write-enable message; a failure is reported and then ignored.
void SendWriteEnable(CameraSession& camera);

} // namespace sltx::editor
