/*
 * Builds the standard loader set and finds sounds by name. Every attempt goes through Try, which
 * seeks the file back to 0 first, so a loader that read part of the file and failed leaves the
 * next one a clean start.
 */
#include "sound/SoundLoaders.h"

#include <algorithm>

#include "file/PackFile.h"
#include "sound/Vorbis.h"
#include "sound/Wave.h"

namespace sorbeth {

namespace {

// The extension of the base name of `name`, without its dot.
std::string Extension(const std::string& name) {
  const size_t separator = name.find_last_of("\\/");
  const size_t dot = name.rfind('.');
  // A dot before the last separator belongs to a directory: "bgm.v2\theme" gives "", and
  // "bgm\theme.ogg" gives "ogg".
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return "";
  return name.substr(dot + 1);
}

}  // namespace

std::shared_ptr<ISoundLoader> MakeWaveLoader() {
  return std::make_shared<TSoundLoader<CWave>>(std::vector<std::string>{"wav", "WAV"});
}

std::shared_ptr<ISoundLoader> MakeVorbisLoader() {
  return std::make_shared<TSoundLoader<CVorbis>>(std::vector<std::string>{"ogg", "OGG"});
}

CSoundLoaders::CSoundLoaders()
    : files_([] { return std::unique_ptr<CFile>(new CSorbethPackFile()); }) {}

std::shared_ptr<CSoundLoaders> CSoundLoaders::CreateStandard(FileFactory files) {
  // A null factory falls back to the default constructor's archive file layer.
  auto loaders =
      files ? std::make_shared<CSoundLoaders>(std::move(files)) : std::make_shared<CSoundLoaders>();
  loaders->AddLoader(MakeVorbisLoader());
  loaders->AddLoader(MakeWaveLoader());
  return loaders;
}

bool CSoundLoaders::AddLoader(std::shared_ptr<ISoundLoader> loader) {
  // Duplicates are found by pointer, so two separate loaders of one format are both kept.
  if (!loader || std::find(loaders_.begin(), loaders_.end(), loader) != loaders_.end()) {
    return true;
  }
  loaders_.push_back(std::move(loader));
  return false;
}

bool CSoundLoaders::Try(ISoundLoader& loader, std::shared_ptr<ISound>& sound,
                        const std::shared_ptr<CFile>& file) {
  // True here means decoded, the opposite of Load; a seek that does not return 0 counts as not
  // decoded.
  if (file->Seek(0, 0) != 0) return false;
  return !loader.Load(sound, file);
}

bool CSoundLoaders::Load(std::shared_ptr<ISound>& sound, std::shared_ptr<CFile> file) {
  if (!file) return true;
  for (const auto& loader : loaders_) {
    if (Try(*loader, sound, file)) return false;
  }
  return true;
}

bool CSoundLoaders::LoadByName(std::shared_ptr<ISound>& sound, const std::string& name) {
  std::shared_ptr<CFile> file = files_();
  if (file && !file->Open(name)) {
    const std::string extension = Extension(name);
    ISoundLoader* claiming = nullptr;
    for (const auto& loader : loaders_) {
      const std::vector<std::string> extensions = loader->GetExtensions();
      // The match is exact: "Ogg" claims nothing, and then every loader is tried in order.
      if (!extension.empty() &&
          std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
        claiming = loader.get();
        break;
      }
    }
    if (claiming && Try(*claiming, sound, file)) return false;
    for (const auto& loader : loaders_) {
      // The claiming loader already failed on this file, so it is skipped.
      if (loader.get() != claiming && Try(*loader, sound, file)) return false;
    }
  }
  for (const auto& loader : loaders_) {
    for (const std::string& extension : loader->GetExtensions()) {
      // Each candidate name gets a fresh file from the factory.
      std::shared_ptr<CFile> candidate = files_();
      if (candidate && !candidate->Open(name + "." + extension) && Try(*loader, sound, candidate)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace sorbeth
