// Factories that hand file objects to loaders (the image loaders receive one from the screen
// context); other users construct CSorbethPackFile directly.
#pragma once

#include <memory>

#include "file/File.h"
#include "file/PackFile.h"

namespace sorbeth {

class CFileFactory {
 public:
  virtual ~CFileFactory() = default;
  // A new closed CFile; the caller owns it.
  virtual std::unique_ptr<CFile> Create() const { return std::make_unique<CFile>(); }
};

class CSorbethPackFileFactory : public CFileFactory {
 public:
  // A new closed CSorbethPackFile; the caller owns it.
  std::unique_ptr<CFile> Create() const override { return std::make_unique<CSorbethPackFile>(); }
};

}  // namespace sorbeth
