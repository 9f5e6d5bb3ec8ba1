// Load and unload of the native shared object.
#include "host/exports/library_instance.h"

namespace {

__attribute__((constructor)) void LoadZelt32() {
  zelt::host::LoadDriver();
}

__attribute__((destructor)) void UnloadZelt32() {
  zelt::host::UnloadDriver();
}

}  // namespace
