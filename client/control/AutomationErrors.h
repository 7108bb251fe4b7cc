#pragma once
// The errors the automation server answers calls with, besides the bus's own.
namespace talvix::automation {

constexpr char kErrorStarting[] = "org.talvix.Client.Error.Starting";
constexpr char kErrorStartingText[] = "The client is still starting; call again once its main window is there.";
constexpr char kErrorQuitting[] = "org.talvix.Client.Error.Quitting";
constexpr char kErrorQuittingText[] = "The client is quitting.";
/// Too many calls wait: call again later.
constexpr char kErrorBusy[] = "org.talvix.Client.Error.Busy";
/// A text argument longer than the client takes there; nothing was done.
constexpr char kErrorTooLong[] = "org.talvix.Client.Error.TooLong";
/// The program, or all programs together, hold the most objects the client makes.
constexpr char kErrorTooManyObjects[] = "org.talvix.Client.Error.TooManyObjects";

}  // namespace talvix::automation
