#include "modulecheck.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void collectLog(const char* message, void* user) {
  if (message) static_cast<loadedmodule*>(user)->log.push_back(message);
}

}  // namespace

bool loadWithOpenmpt(const std::vector<uint8_t>& bytes, loadedmodule& loaded) {
  int error = 0;
  const char* message = nullptr;
  loaded.mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), collectLog, &loaded, nullptr,
                                                  nullptr, &error, &message, nullptr);
  if (message) {
    loaded.error = message;
    openmpt_free_string(message);
  }
  return loaded.mod != nullptr;
}

std::vector<uint8_t> composedBytes(const pieceoptions& options) {
  xmmodule module;
  std::string error;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(composePiece(options, module, error)) << error;
  EXPECT_TRUE(encodeXm(module, bytes, error)) << error;
  return bytes;
}

void renderAll(openmpt_module* mod, std::vector<float>& left, std::vector<float>& right) {
  const size_t block = 4096;
  std::vector<float> l(block), r(block);
  left.clear();
  right.clear();
  for (;;) {
    size_t n = openmpt_module_read_float_stereo(mod, 44100, block, l.data(), r.data());
    if (n == 0) break;
    left.insert(left.end(), l.begin(), l.begin() + n);
    right.insert(right.end(), r.begin(), r.begin() + n);
  }
}

float peakOf(const std::vector<float>& left, const std::vector<float>& right) {
  float peak = 0;
  for (float v : left) peak = std::max(peak, std::fabs(v));
  for (float v : right) peak = std::max(peak, std::fabs(v));
  return peak;
}
