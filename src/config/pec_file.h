// The console's PEC files: the controller's periodic-error table (parameter memory addresses
// 49..248 of the Alpha axis, 100 words stored low byte first) as an ini file with one section
// "PEC" and the keys "BASE_1" .. "BASE_100", each word in decimal. Pure encode and decode over
// config::IniFile; the save and load sequences over the port are the caller's. One thread at a
// time per file (the console's, the main thread).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/ini_file.h"

namespace zelt::config {

inline constexpr int kPecWords = 100;
inline constexpr int kPecFirstAddress = 49;  // low byte of word 1
inline constexpr int kPecLastAddress = 248;  // high byte of word 100
inline constexpr const char* kPecSection = "PEC";

// Memory bytes 49..248 in address order: element k is the byte at address 49 + k.
using PecMemory = std::array<uint8_t, 2 * kPecWords>;

// "BASE_<i>" for word i = 1..100.
std::string PecKey(int word);
// Address of the low byte of word i = 1..100: 49 + 2 (i - 1); the high byte follows.
int PecWordAddress(int word);

// The whole file for `memory`: "[PEC]" and the 100 keys in order, Windows line ends.
std::string PecFileText(const PecMemory& memory);

// Replaces the file with PecFileText in one step (whole new file, then renamed over the old
// one): a failed save leaves the previous file as it was, never a half-written table. Raises
// "Impossible d'écrire dans le fichier '<path>'" when it cannot be written.
void WritePecFile(const std::string& path, const PecMemory& memory);

// Reads the 100 keys, 0 for a missing one; a word keeps its low 16 bits. The table goes into
// the controller in place of a recorded one, so a file that cannot be a PEC table is refused
// before anything is sent: a missing or unreadable file raises "Impossible de lire le fichier
// '<path>'", a file without the "PEC" section or with a key whose value is no whole number
// raises "Fichier PEC corrompu : '<path>', <what>". The file is never changed.
PecMemory ReadPecFile(const IniFile& file);

}  // namespace zelt::config
