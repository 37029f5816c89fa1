// How the frame, the view and the document's openers run a piece of a command's work.
#pragma once

#include <functional>

// Runs the work of one command: memory running out on the way is the message kOutOfMemory, not an
// abort. Readers stage what they read and change the model only when it is complete, so the model
// and documents stay as they were. False when memory ran out.
bool RunCommandWork(const std::function<void()>& work);
inline constexpr const char* kOutOfMemory = "There is not enough memory to complete this command.";
