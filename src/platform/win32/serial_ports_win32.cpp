// COM devices opened without sharing, with blocking (non-overlapped) input and output.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "platform/win32/open_fault_win32.h"

namespace zelt::platform {
namespace {

// These check at compile time that the header's plain numbers equal the system's error names.
static_assert(win32::kErrorFileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(win32::kErrorPathNotFound == ERROR_PATH_NOT_FOUND);
static_assert(win32::kErrorAccessDenied == ERROR_ACCESS_DENIED);
static_assert(win32::kErrorSharingViolation == ERROR_SHARING_VIOLATION);
static_assert(win32::kErrorDevNotExist == ERROR_DEV_NOT_EXIST);
static_assert(win32::kErrorInvalidName == ERROR_INVALID_NAME);
static_assert(win32::kErrorBusy == ERROR_BUSY);

// The calling thread's last Open, as GetLastError is the calling thread's.
thread_local OpenError lastOpenError;

// A SerialHandle carries the HANDLE's bits, and 0 stands for a failed Open.
HANDLE AsHandle(SerialHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// Each char is widened to one wchar_t of the same value; for ASCII names such as COM3 that is the
// UTF-16 text.
std::wstring Widen(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

// Converts exactly length UTF-16 units, which need not be terminated; a failed conversion gives an
// empty string.
std::string Utf8(const wchar_t* text, int length) {
  if (length <= 0) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

// Owns a read-only registry key: get() is null when the open failed, and the destructor closes
// only a key that opened.
class RegistryKey {
 public:
  RegistryKey(HKEY root, const wchar_t* path) {
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~RegistryKey() {
    if (key_) RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Copies the portable line settings into a DCB and leaves the fields it does not set, such as
// DCBlength, as they were.
void ToDcb(const LineConfig& c, DCB& dcb) {
  dcb.BaudRate = c.baudRate;
  dcb.ByteSize = c.dataBits;
  dcb.Parity = static_cast<BYTE>(c.parity);      // None, Odd, Even, Mark, Space: 0..4
  dcb.StopBits = static_cast<BYTE>(c.stopBits);  // One, OneAndHalf, Two: 0..2
  const uint32_t f = c.flags;
  dcb.fBinary = (f & line_flag::kBinary) != 0;
  dcb.fParity = (f & line_flag::kParityCheck) != 0;
  dcb.fOutxCtsFlow = (f & line_flag::kOutCtsFlow) != 0;
  dcb.fOutxDsrFlow = (f & line_flag::kOutDsrFlow) != 0;
  // The DTR and RTS modes sit in flags above the single-bit options; shifting the masked bits down
  // by 4 for DTR, and by 12 for RTS, gives the DCB's mode number.
  dcb.fDtrControl = (f & line_flag::kDtrMask) >> 4;
  dcb.fDsrSensitivity = (f & line_flag::kDsrSensitivity) != 0;
  dcb.fTXContinueOnXoff = (f & line_flag::kTxContinueOnXoff) != 0;
  dcb.fOutX = (f & line_flag::kOutXonXoff) != 0;
  dcb.fInX = (f & line_flag::kInXonXoff) != 0;
  dcb.fErrorChar = (f & line_flag::kErrorChar) != 0;
  dcb.fNull = (f & line_flag::kStripNull) != 0;
  dcb.fRtsControl = (f & line_flag::kRtsMask) >> 12;
  dcb.fAbortOnError = (f & line_flag::kAbortOnError) != 0;
}

// The inverse of ToDcb: each DCB bit sets its flag, and the modes are shifted back up and masked
// so that a wider stored value cannot spill into other flags.
void FromDcb(const DCB& dcb, LineConfig& c) {
  c.baudRate = dcb.BaudRate;
  c.dataBits = dcb.ByteSize;
  c.parity = static_cast<Parity>(dcb.Parity);
  c.stopBits = static_cast<StopBits>(dcb.StopBits);
  uint32_t f = 0;
  if (dcb.fBinary) f |= line_flag::kBinary;
  if (dcb.fParity) f |= line_flag::kParityCheck;
  if (dcb.fOutxCtsFlow) f |= line_flag::kOutCtsFlow;
  if (dcb.fOutxDsrFlow) f |= line_flag::kOutDsrFlow;
  f |= (static_cast<uint32_t>(dcb.fDtrControl) << 4) & line_flag::kDtrMask;
  if (dcb.fDsrSensitivity) f |= line_flag::kDsrSensitivity;
  if (dcb.fTXContinueOnXoff) f |= line_flag::kTxContinueOnXoff;
  if (dcb.fOutX) f |= line_flag::kOutXonXoff;
  if (dcb.fInX) f |= line_flag::kInXonXoff;
  if (dcb.fErrorChar) f |= line_flag::kErrorChar;
  if (dcb.fNull) f |= line_flag::kStripNull;
  f |= (static_cast<uint32_t>(dcb.fRtsControl) << 12) & line_flag::kRtsMask;
  if (dcb.fAbortOnError) f |= line_flag::kAbortOnError;
  c.flags = f;
}

class Win32SerialPorts final : public SerialPorts {
 public:
  // Names come from the values under SERIALCOMM, whose data is the device name; results are
  // appended to names rather than replacing what it already holds.
  void ListPorts(std::vector<std::string>& names) override {
    RegistryKey key(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM");
    if (!key.get()) return;
    DWORD values = 0, maxName = 0, maxData = 0;
    if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                         &maxName, &maxData, nullptr, nullptr) != ERROR_SUCCESS)
      return;
    // RegQueryInfoKeyW's name maximum leaves out the terminator, hence the extra slot; data gets
    // spare slots beyond its byte maximum.
    std::vector<wchar_t> name(maxName + 1);
    std::vector<wchar_t> data(maxData / sizeof(wchar_t) + 2);
    for (DWORD i = 0; i < values; ++i) {
      // Both sizes are reset on each pass because RegEnumValueW writes back the lengths it used.
      DWORD nameLength = static_cast<DWORD>(name.size());
      DWORD type = 0;
      // One element is held back from the registry so the buffer always has room past the data.
      DWORD dataBytes = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
      // A value that cannot be read, or is not text, is skipped.
      if (RegEnumValueW(key.get(), i, name.data(), &nameLength, nullptr, &type,
                        reinterpret_cast<BYTE*>(data.data()), &dataBytes) != ERROR_SUCCESS ||
          type != REG_SZ)
        continue;
      // REG_SZ data usually ends in a null that dataBytes counts, and trailing nulls are dropped
      // before conversion: COM4 plus its terminator is 10 bytes, giving length 5 and then 4.
      int length = static_cast<int>(dataBytes / sizeof(wchar_t));
      while (length > 0 && data[length - 1] == L'\0') --length;
      names.push_back(Utf8(data.data(), length));
    }
  }

  // Share mode 0 opens the device exclusively, and without FILE_FLAG_OVERLAPPED reads and writes
  // block. On failure the thread's last error is classified and 0 is returned.
  SerialHandle Open(const std::string& deviceName) override {
    const HANDLE h = CreateFileW(Widen(deviceName).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      lastOpenError = {win32::OpenFaultOfLastError(code), static_cast<int64_t>(code)};
      return 0;
    }
    // A success clears the previous failure, so LastOpenError reflects only this call.
    lastOpenError = {};
    return reinterpret_cast<SerialHandle>(h);
  }
  // Reads the calling thread's record, so it must follow Open on the same thread.
  OpenError LastOpenError() const override { return lastOpenError; }

  void Close(SerialHandle handle) override { CloseHandle(AsHandle(handle)); }

  bool GetLineConfig(SerialHandle handle, LineConfig& config) override {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(AsHandle(handle), &dcb)) return false;
    FromDcb(dcb, config);
    return true;
  }

  // The current state is read first so that the DCB fields LineConfig does not cover keep the
  // device's values.
  bool SetLineConfig(SerialHandle handle, const LineConfig& config) override {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(AsHandle(handle), &dcb)) return false;
    ToDcb(config, dcb);
    return SetCommState(AsHandle(handle), &dcb) != FALSE;
  }

  bool WatchReceivedCharacters(SerialHandle handle) override {
    return SetCommMask(AsHandle(handle), EV_RXCHAR) != FALSE;
  }

  bool SetTimeouts(SerialHandle handle, const PortTimeouts& t) override {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = t.readInterval;
    timeouts.ReadTotalTimeoutMultiplier = t.readTotalMultiplier;
    timeouts.ReadTotalTimeoutConstant = t.readTotalConstant;
    timeouts.WriteTotalTimeoutMultiplier = t.writeTotalMultiplier;
    timeouts.WriteTotalTimeoutConstant = t.writeTotalConstant;
    return SetCommTimeouts(AsHandle(handle), &timeouts) != FALSE;
  }

  // Aborts pending reads and writes and discards both driver buffers.
  bool Purge(SerialHandle handle) override {
    return PurgeComm(AsHandle(handle),
                     PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR) != FALSE;
  }

  // Blocks until the driver has sent what was written.
  bool FlushOutput(SerialHandle handle) override {
    return FlushFileBuffers(AsHandle(handle)) != FALSE;
  }

  // done holds the bytes actually written, even when the call fails or a timeout cuts it short.
  bool Write(SerialHandle handle, const uint8_t* bytes, uint32_t count, uint32_t& done) override {
    DWORD written = 0;
    const BOOL ok = WriteFile(AsHandle(handle), bytes, count, &written, nullptr);
    done = written;
    return ok != FALSE;
  }

  // With the read timeouts set by SetTimeouts, done may be less than count, including 0, even on
  // success.
  bool Read(SerialHandle handle, uint8_t* bytes, uint32_t count, uint32_t& done) override {
    DWORD read = 0;
    const BOOL ok = ReadFile(AsHandle(handle), bytes, count, &read, nullptr);
    done = read;
    return ok != FALSE;
  }

  // ClearCommError also clears the device's error state, which otherwise stops further I/O when
  // fAbortOnError is set; a failure reads as no input waiting.
  uint32_t InputWaiting(SerialHandle handle) override {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(AsHandle(handle), &errors, &status)) return 0;
    return status.cbInQue;
  }
};

}  // namespace

SerialPorts& SystemSerialPorts() {
  static Win32SerialPorts ports;
  return ports;
}

}  // namespace zelt::platform
