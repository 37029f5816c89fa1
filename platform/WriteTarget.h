// The one rule for what this program writes to, whether it replaces a file (CAtomicFileWriter) or
// appends to one (OpenAppendFile): a path may name a regular file its user may write, a symbolic
// link whose chain ends in such a file, or nothing yet. A FIFO, a device, a socket, a folder, a
// dangling link, a loop of links or a file its user may not write (read-only) is refused, and
// left exactly as it was.
//
// Why a write failed travels to the message that tells it through CWriteProblemNote, as errno
// does: the writers note the reason, the command that saves reads it.
#pragma once

#include <string>
#include <sys/types.h>

enum class WriteTargetResult {
    Ok,
    NotAFile,     // a FIFO, a device, a socket or a folder, itself or at the end of its links
    DanglingLink, // a link (or a chain of them) to a name that does not exist
    Unreachable,  // a loop of links, a file used as a folder, no right to look
    ReadOnly,     // a file its user may not write: no write bit for anyone (root too), or no right
};

// `target` is the file that gets the bytes: the path itself or the end of its links; `exists`
// whether it exists now. On refusal `why` says what the path is, as the user is told it
// ("it is a FIFO", "it is read-only", "No such file or directory").
WriteTargetResult ResolveWriteTarget(const std::string& path, std::string& target, bool& exists,
                                     std::string& why);

// What a file that is not a regular one is, as the user is told it ("it is a folder").
std::string FileKindText(mode_t mode);

// While it lives, keeps the reason of the first write of this thread that failed or was refused:
// the system's words ("No space left on device") or the rule's ("it is a FIFO"). Notes nest; the
// innermost one takes the reason.
class CWriteProblemNote
{
public:
    CWriteProblemNote();
    ~CWriteProblemNote();
    CWriteProblemNote(const CWriteProblemNote&) = delete;
    CWriteProblemNote& operator=(const CWriteProblemNote&) = delete;

    const std::string& Reason() const { return m_reason; }
    // "<path>: <reason>", or the path alone when no reason was noted.
    std::string PathAndReason(const std::string& path) const;
    // The message, and the reason on a line of its own when one was noted.
    std::string Appended(const std::string& message) const;

private:
    friend void NoteWriteProblem(const std::string& reason);
    CWriteProblemNote* m_outer;
    std::string m_reason;
};

// Called by the writers when a write fails or is refused; kept by the innermost live note, if any.
void NoteWriteProblem(const std::string& reason);
// The same with the system's text for `error` (an errno value).
void NoteWriteError(int error);
