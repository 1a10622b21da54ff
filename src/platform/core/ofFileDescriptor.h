#pragma once

#include <unistd.h>

// Owns an open file descriptor (-1 for none) and closes it when it goes.
class ofFileDescriptor {
public:
    explicit ofFileDescriptor(int fd = -1) : fd_(fd) {}
    ~ofFileDescriptor() { reset(); }
    ofFileDescriptor(const ofFileDescriptor&) = delete;
    ofFileDescriptor& operator=(const ofFileDescriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    // Closes now; false (errno set) when the system reports a write lost,
    // which a writer must hear of before it calls the file whole.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};
