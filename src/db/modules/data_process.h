// Bases of the data-processing modules (compression and encryption), their managers
// and the two process-wide registries of module classes by name.
#pragma once

#include "base/bytes.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace qv {

class TTinyDBFileIO;

// Progress of one value being processed, in percent (0-100).
using TProgressEvent = std::function<void(int percent)>;

// Rounds to the nearest integer, halves to even (the progress reports' rounding).
int RoundHalfEven(double v);

class TDataProcessAlgo {
 public:
  explicit TDataProcessAlgo(TTinyDBFileIO* owner) : FOwner(owner) {}
  virtual ~TDataProcessAlgo() = default;
  // Processes the whole of src into dst. dst may be the same object as src.
  virtual void EncodeStream(const TBytes& src, TBytes& dst) = 0;
  virtual void DecodeStream(const TBytes& src, TBytes& dst) = 0;

  TTinyDBFileIO* Owner() const { return FOwner; }
  TProgressEvent OnEncodeProgress;
  TProgressEvent OnDecodeProgress;

 protected:
  void ReportEncode(int percent) {
    if (OnEncodeProgress) OnEncodeProgress(percent);
  }
  void ReportDecode(int percent) {
    if (OnDecodeProgress) OnDecodeProgress(percent);
  }

 private:
  TTinyDBFileIO* FOwner;
};

class TCompressAlgo : public TDataProcessAlgo {
 public:
  using TDataProcessAlgo::TDataProcessAlgo;
  virtual void SetLevel(uint8_t level) {}
  virtual uint8_t GetLevel() const { return 1; }
};

// A list of module classes by name, in registration order. Names compare without
// regard to letter case. Filled at start-up, read-only afterwards.
class TAlgoRegistry {
 public:
  using TFactory = std::function<std::unique_ptr<TDataProcessAlgo>(TTinyDBFileIO*)>;
  struct TEntry {
    std::string Name;
    std::type_index Class;
    TFactory Create;
  };

  // Replaces the name when the class is registered already, else appends an entry.
  void Register(std::type_index cls, TFactory create, const std::string& name);
  // Index of the first entry with that name, or -1.
  int Find(const std::string& name) const;
  const TEntry& At(int index) const { return FEntries.at(size_t(index)); }
  size_t Count() const { return FEntries.size(); }
  std::vector<std::string> Names() const;

 private:
  std::vector<TEntry> FEntries;
};

// The two registries. The built-in modules ("ZLIB"; "Blowfish", "Twofish", "Gost") are
// registered on first access, so no static-initialisation order matters.
TAlgoRegistry& CompressRegistry();
TAlgoRegistry& EncryptRegistry();

template <class T>
void RegisterCompressAlgo(const std::string& name) {
  CompressRegistry().Register(
      typeid(T), [](TTinyDBFileIO* o) { return std::make_unique<T>(o); }, name);
}
template <class T>
void RegisterEncryptAlgo(const std::string& name) {
  EncryptRegistry().Register(
      typeid(T), [](TTinyDBFileIO* o) { return std::make_unique<T>(o); }, name);
}

class TDataProcessMgr {
 public:
  explicit TDataProcessMgr(TTinyDBFileIO* fileIO) : FFileIO(fileIO) {}
  virtual ~TDataProcessMgr() = default;
  virtual int FindAlgorithm(const std::string& name) { return -1; }
  virtual void SelectAlgorithm(const std::string& name) = 0;
  // "General error" when no module is selected.
  virtual void EncodeStream(const TBytes& src, TBytes& dst);
  virtual void DecodeStream(const TBytes& src, TBytes& dst);

  TDataProcessAlgo* Algorithm() const { return FAlgo.get(); }

 protected:
  // Selects the module at a registry index, keeping the current object when it is of
  // that class already. Returns true when a new object was made.
  bool SelectFrom(const TAlgoRegistry& reg, int index);
  TDataProcessAlgo& Required() const;

  TTinyDBFileIO* FFileIO;
  std::unique_ptr<TDataProcessAlgo> FAlgo;
};

class TCompressMgr : public TDataProcessMgr {
 public:
  using TDataProcessMgr::TDataProcessMgr;
  // Raises "Compression algorithm module '%s' not found" for an unknown name.
  int FindAlgorithm(const std::string& name) override;
  void SelectAlgorithm(const std::string& name) override;

  // Bound to every module this manager creates.
  TProgressEvent OnCompressProgress;
  TProgressEvent OnUncompressProgress;
};

}  // namespace qv
