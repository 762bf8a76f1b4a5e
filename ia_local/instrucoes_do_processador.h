#pragma once

#include <utility>

// (AVX2, AVX-512 F) as the operating system reports them: kernel32's
// IsProcessorFeaturePresent on Windows; elsewhere both false (Linux and
// macOS read them from /proc/cpuinfo and sysctl).
std::pair<bool, bool> instrucoesDoProcessador();
