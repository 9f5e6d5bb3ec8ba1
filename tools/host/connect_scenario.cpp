// connect: a host's connection as it runs night after night. The start-up finds the controller
// (the automatic search over the machine's ports, or --port N fixed), the host polls once a
// second for --seconds N (default 5) and prints where the telescope points, then closes.
//
// The chosen way of finding the controller is written to the user's settings store first, as
// the setup dialog would. --close no leaves the connection open for the unload; --exit
// connected ends the process at once, connection open and library loaded.
// --latitude and --longitude are degrees (north, west positive; default 45 and 0).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "common/format.h"
#include "common/numbers.h"
#include "platform/settings_store.h"
#include "scenario.h"
#include "sky_text.h"

namespace zelt::harness {

int RunConnect(HostDriver& driver, const ScenarioOptions& options, std::ostream& out) {
  Checks checks(out, options.check);
  const int seconds = std::stoi(options.Value("seconds", "5"));
  const std::string port = options.Value("port", "");
  const double latitude = std::stod(options.Value("latitude", "45")) * kPi / 180;
  const double longitude = std::stod(options.Value("longitude", "0")) * kPi / 180;

  {
    const auto store = platform::UserSettingsStore().Open();
    if (port.empty()) {
      store->WriteBool("FindAutoPort", true);
    } else {
      store->WriteInteger("Port", std::stoi(port));
      store->WriteBool("FindAutoPort", false);
    }
  }
  out << (port.empty() ? "automatic search" : "fixed port COM" + port) << '\n';

  driver.BeginCall();
  int32_t interval = 0;
  const Bool8 connected =
      HOST_EXPORT(driver, InitCodeursDevice_DLL)(&interval, 0, latitude, longitude);
  const std::string initError = driver.ReportedError();
  out << "InitCodeursDevice_DLL -> " << int{connected} << ", interval " << interval << " ms"
      << (initError.empty() ? "" : ", error: " + initError) << '\n';
  checks.Expect(connected == 1, "connected");
  checks.Expect(interval == 1000, "interval 1000 ms");

  int polled = 0;
  std::string pollErrors;
  for (int i = 0; connected && i < seconds; ++i) {
    const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < next) {
      driver.PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    driver.BeginCall();
    const Bool8 ok = HOST_EXPORT(driver, CheckCodeursCodeursDevice_DLL)();
    pollErrors += driver.ReportedError();
    double alpha = 0, delta = 0;
    HOST_EXPORT(driver, GetAlphaCodeursDevice_DLL)(&alpha);
    HOST_EXPORT(driver, GetDeltaCodeursDevice_DLL)(&delta);
    const Bool8 west = HOST_EXPORT(driver, TelescopeOuest_DLL)();
    out << Format("%2d  RA %s  Dec %s  tube %s", i + 1, RightAscensionText(alpha),
                  DeclinationText(delta), west ? "west" : "east")
        << (ok ? "" : "  (update failed)") << '\n';
    if (ok) ++polled;
  }
  checks.Expect(polled == seconds, Format("%d of %d updates", polled, seconds));
  checks.ExpectEqual(pollErrors, "", "update errors");

  if (options.Value("exit", "") == "connected") {
    // The process ends with the connection open: the library's exit-time release must cope.
    out << "exit while connected\n";
    out.flush();
    std::exit(checks.failures() == 0 ? 0 : 1);
  }
  if (options.Value("close", "yes") != "no") {
    driver.BeginCall();
    const Bool8 closed = HOST_EXPORT(driver, CloseCodeursDevice_DLL)();
    out << "CloseCodeursDevice_DLL -> " << int{closed} << '\n';
    checks.Expect(closed == 1, "closed");
    checks.ExpectEqual(driver.ReportedError(), "", "close error");
  } else {
    out << "unloading while connected\n";
  }
  return checks.failures();
}

}  // namespace zelt::harness
