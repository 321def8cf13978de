#pragma once

// A small tmpfs of its own for the file tests that need a full or a
// read-only medium. Root can mount, and so can a normal user inside the
// namespace of own_mount_namespace.h; the mount is made in a mount namespace
// private to the calling thread, so it never shows outside the test and
// vanishes with it even when the test dies.

#include <QByteArray>
#include <QString>

#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace holelayout::testing {

#ifndef __linux__

// Other systems have no mount namespaces: the tests that need a medium of
// their own skip there, with the reason.
class ScratchMount {
public:
    bool mount(const QString&, qint64) { return false; }
    bool makeReadOnly() { return false; }
    QString error() const { return QStringLiteral("no medium of its own on this system"); }
};

#else

class ScratchMount {
public:
    // Mounts a tmpfs of the given size on the existing folder dir; false
    // (with the reason in error()) when this process may not.
    bool mount(const QString& dir, qint64 bytes) {
        if (!privateNamespace()) return false;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        target_ = dir.toLocal8Bit();
        if (::mount("tmpfs", target_.constData(), "tmpfs", 0, options.constData()) != 0) {
            return fail(QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno)));
        }
        mounted_ = true;
        return true;
    }

    // Remounts the medium read-only; its files stay as they are.
    bool makeReadOnly() {
        if (::mount("tmpfs", target_.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return fail(QStringLiteral("remount: ") + QString::fromLocal8Bit(std::strerror(errno)));
        }
        return true;
    }

    ~ScratchMount() {
        if (mounted_) ::umount2(target_.constData(), MNT_DETACH);
    }

    const QString& error() const { return error_; }

private:
    bool privateNamespace() {
        static bool done = false;
        if (done) return true;
        if (::unshare(CLONE_NEWNS) != 0) {
            return fail(QStringLiteral("unshare: ") + QString::fromLocal8Bit(std::strerror(errno)));
        }
        // Keep every mount made from here on out of the namespace we came from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return fail(QStringLiteral("private /: ") +
                        QString::fromLocal8Bit(std::strerror(errno)));
        }
        done = true;
        return true;
    }

    bool fail(const QString& why) {
        error_ = why;
        return false;
    }

    QByteArray target_;
    bool mounted_ = false;
    QString error_;
};

#endif

}  // namespace holelayout::testing
