/*
 * Serves the simulator over a pseudo-terminal: the simulator reads and writes the master side, and
 * a symbolic link at the given path names the slave device for the driver to open. Open creates
 * the pair, sets the slave to raw 19200 baud, makes the master non-blocking and places the link.
 * Close removes the link only while it still points at this device, then closes both sides. HangUp
 * closes everything and Replug opens a fresh pair, so the device name can differ after a replug.
 */
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/error.h"
#include "common/format.h"
#include "sim/link.h"
#include "sim/unique_fd.h"

namespace zelt::sim {
namespace {

[[noreturn]] void RaiseSystem(const std::string& what) {
  Raise(Format("%s: %s", what, std::strerror(errno)));
}

class PtyLink : public Link {
 public:
  explicit PtyLink(const std::string& linkPath) : linkPath_(linkPath) { Open(); }

  ~PtyLink() override { Close(); }

  int DataFd() const override { return master_.get(); }
  int AcceptFd() const override { return -1; }
  void Accept() override {}
  void PeerGone() override {
    // The simulator's own slave descriptor keeps the line up; losing it is not expected.
    Raise("The pseudo-terminal " + device_ + " failed");
  }
  bool Drained() const override {
    // Bytes still waiting on the slave side mean the reader has not yet taken the last reply. A
    // closed slave or a failing ioctl counts as drained, so the caller's wait can end.
    int waiting = 0;
    return slave_.get() < 0 || ::ioctl(slave_.get(), FIONREAD, &waiting) != 0 || waiting == 0;
  }
  void HangUp() override { Close(); }
  void Replug() override {
    if (master_.get() < 0) Open();
  }
  std::string Description() const override { return "pty " + device_; }

 private:
  void Open() {
    master_.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master_.get() < 0) RaiseSystem("Cannot create a pseudo-terminal");
    char name[256];
    if (::grantpt(master_.get()) != 0 || ::unlockpt(master_.get()) != 0 ||
        ::ptsname_r(master_.get(), name, sizeof name) != 0)
      RaiseSystem("Cannot prepare the pseudo-terminal");
    device_ = name;
    slave_.reset(::open(device_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (slave_.get() < 0) RaiseSystem("Cannot open " + device_);
    termios settings{};
    if (::tcgetattr(slave_.get(), &settings) != 0)
      RaiseSystem("Cannot read the settings of " + device_);
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B19200);
    ::cfsetospeed(&settings, B19200);
    if (::tcsetattr(slave_.get(), TCSANOW, &settings) != 0)
      RaiseSystem("Cannot set raw mode on " + device_);
    if (::fcntl(master_.get(), F_SETFL, ::fcntl(master_.get(), F_GETFL) | O_NONBLOCK) != 0)
      RaiseSystem("Cannot make the pseudo-terminal non-blocking");
    MakeLink();
  }

  void MakeLink() {
    struct stat info {};
    // A missing path or an existing symbolic link may be replaced; any other file at the path
    // stops the start.
    if (::lstat(linkPath_.c_str(), &info) == 0 && !S_ISLNK(info.st_mode))
      Raise(linkPath_ + " exists and is not a symbolic link; not replacing it");
    // Made beside and renamed over, so that an old link is replaced in one step.
    const std::string temporary = Format("%s.%d.tmp", linkPath_, static_cast<int64_t>(::getpid()));
    ::unlink(temporary.c_str());
    if (::symlink(device_.c_str(), temporary.c_str()) != 0)
      RaiseSystem("Cannot create the link " + linkPath_);
    // On failure the temporary link is removed, and errno is saved around that unlink so the
    // message reports the rename's error.
    if (::rename(temporary.c_str(), linkPath_.c_str()) != 0) {
      const int error = errno;
      ::unlink(temporary.c_str());
      errno = error;
      RaiseSystem("Cannot create the link " + linkPath_);
    }
    linked_ = true;
  }

  void Close() {
    if (linked_) {
      // Only our own link: another simulator may have taken the name since.
      char target[256];
      // One byte of the buffer is kept free. A target too long to fit comes back cut short and
      // does not match the device, so the link is then left in place.
      const ssize_t n = ::readlink(linkPath_.c_str(), target, sizeof target - 1);
      if (n >= 0 && std::string(target, size_t(n)) == device_) ::unlink(linkPath_.c_str());
      linked_ = false;
    }
    slave_.reset();
    master_.reset();
  }

  std::string linkPath_;
  std::string device_;
  UniqueFd master_;
  UniqueFd slave_;
  bool linked_ = false;
};

}  // namespace

std::unique_ptr<Link> OpenPtyLink(const std::string& linkPath) {
  return std::make_unique<PtyLink>(linkPath);
}

}  // namespace zelt::sim
