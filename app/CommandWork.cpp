/*
 * Runs a piece of work and turns two exceptions, bad_alloc and length_error, into one message;
 * other exceptions pass on to the caller.
 */
#include "app/CommandWork.h"

#include "platform/UserInteraction.h"

#include <new>
#include <stdexcept>

bool RunCommandWork(const std::function<void()>& work)
{
    bool exhausted = false;
    try {
        work();
    } catch (const std::bad_alloc&) {
        exhausted = true;
    } catch (const std::length_error&) { // a size past what a container can hold
        exhausted = true;
    }
    if (exhausted)
        UI().Message(kOutOfMemory);
    return !exhausted;
}
