// Fetching a dialog argument as the program's live dialog object.
#pragma once
#include "kestrun.h"
#include "kestrun_dlg.h"

namespace kestrun {

// Argument i as a dialog of the program (wanted DIALOG). Null with errorCode set: the fetch's
// error, or 25 when the value is 0 or no dialog the program holds.
CKestrunDlg* fetchDialog(Kestrun& k, Statement* st, int i);

}  // namespace kestrun
