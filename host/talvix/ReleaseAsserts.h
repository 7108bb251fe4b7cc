#pragma once
// What a wx assertion does in the released client: one line on standard
// error per place it fails at, and the program carries on. wx's own handler
// opens a modal dialog that stops the GUI until a person answers it.

namespace talvix::host {

/// Makes every later wx assertion write "wx assertion failed at FILE:LINE in
/// FUNCTION: CONDITION (MESSAGE)" to standard error the first time it fails
/// at that place, and nothing after; the code after the assertion runs on.
void LogAssertionsOnce();

}  // namespace talvix::host
