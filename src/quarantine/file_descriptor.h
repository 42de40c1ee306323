#pragma once

#include <QByteArray>

namespace brindle {

// Owns one open file descriptor and closes it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor &&other) noexcept : m_fd(other.release()) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept
    {
        reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    void reset(int fd = -1);
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The folder an absolute path lies in, opened from the root one folder at a
// time without following a symbolic link, and the path's last name. `error`
// is the errno of the step that failed, 0 when the folder is open.
struct ParentFolder {
    FileDescriptor folder;
    QByteArray name;
    int error = 0;
};

ParentFolder openParentFolder(const QByteArray &absolutePath);

} // namespace brindle
