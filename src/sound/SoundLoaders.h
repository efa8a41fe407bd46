// Finding and decoding a sound by name. Each loader decodes one format and claims its file
// extensions; CSoundLoaders holds them in order (Ogg Vorbis first, then WAVE) with the file
// layer that opens names, and finds a scenario's sound:
//
//   1. the name as given, when it opens: first by the loader that claims its extension (exact,
//      case-sensitive), then by every other loader in order;
//   2. otherwise, or when none decodes it, name + "." + each extension of each loader in order
//      ("bgm01" tries bgm01.ogg, bgm01.OGG, bgm01.wav, bgm01.WAV); the first that opens and
//      decodes wins.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file/File.h"
#include "sound/Sound.h"

namespace sorbeth {

class ISoundLoader {
 public:
  virtual ~ISoundLoader() = default;
  virtual std::vector<std::string> GetExtensions() const = 0;
  // Decodes `file` from its start into a new `sound`; true on failure.
  virtual bool Load(std::shared_ptr<ISound>& sound, std::shared_ptr<CFile> file) = 0;
};

// The loader of one decoder class.
template <class Decoder>
class TSoundLoader : public ISoundLoader {
 public:
  explicit TSoundLoader(std::vector<std::string> extensions) : extensions_(std::move(extensions)) {}
  std::vector<std::string> GetExtensions() const override { return extensions_; }
  bool Load(std::shared_ptr<ISound>& sound, std::shared_ptr<CFile> file) override {
    auto decoded = std::make_shared<Decoder>();
    if (decoded->Open(std::move(file))) return true;
    sound = std::move(decoded);
    return false;
  }

 private:
  std::vector<std::string> extensions_;
};

// "wav", "WAV" and "ogg", "OGG".
std::shared_ptr<ISoundLoader> MakeWaveLoader();
std::shared_ptr<ISoundLoader> MakeVorbisLoader();

class CSoundLoaders : public ISoundLoader {
 public:
  // Makes an unopened file of the file layer.
  using FileFactory = std::function<std::unique_ptr<CFile>()>;

  // Game files, loose or in archives.
  CSoundLoaders();
  explicit CSoundLoaders(FileFactory files) : files_(std::move(files)) {}
  // The loaders of the engine: Ogg Vorbis, then WAVE.
  static std::shared_ptr<CSoundLoaders> CreateStandard(FileFactory files = nullptr);

  // The set claims no extension of its own.
  std::vector<std::string> GetExtensions() const override { return {}; }
  // Tries every loader in order on `file`; the first that decodes it wins.
  bool Load(std::shared_ptr<ISound>& sound, std::shared_ptr<CFile> file) override;
  // Appends a loader; true (nothing added) when it is null or already there.
  bool AddLoader(std::shared_ptr<ISoundLoader> loader);
  // Finds and decodes the sound `name` as described above; true when nothing was found.
  bool LoadByName(std::shared_ptr<ISound>& sound, const std::string& name);

 private:
  static bool Try(ISoundLoader& loader, std::shared_ptr<ISound>& sound,
                  const std::shared_ptr<CFile>& file);

  FileFactory files_;
  std::vector<std::shared_ptr<ISoundLoader>> loaders_;
};

}  // namespace sorbeth
