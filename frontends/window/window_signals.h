#pragma once
// SIGTERM and SIGHUP in the window: SDL turns SIGTERM into its quit event, which would read as
// the user closing the window (and be asked about). These are marked as the end they are, so
// the machine takes them as a hangup, text being edited is put aside, and the program then
// ends by the signal. A second one ends it at once.
namespace quorvex::window {

// Takes over SIGTERM and SIGHUP (unless started ignored), after SDL has put its own in place.
void catchEndingSignals();
// Gives them back as they were.
void releaseEndingSignals();
// The signal that asked for the end, or 0.
int endingSignal();

}  // namespace quorvex::window
