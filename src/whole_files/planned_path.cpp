/*
 * Resolves a path with std::filesystem, turning its error codes into an empty result.
 */
#include "whole_files/planned_path.h"

#include <filesystem>
#include <system_error>

namespace wholefiles {

std::string PlannedPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return "";
  // Accepts a path whose last parts do not exist yet.
  const std::filesystem::path planned = std::filesystem::weakly_canonical(absolute, error);
  return error ? "" : planned.string();
}

}  // namespace wholefiles
