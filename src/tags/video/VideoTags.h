// Registration of the `video` tag.
#pragma once

namespace sorbeth {

class CSorbeth;
class CVideoModule;

void RegisterVideoTags(CSorbeth& engine, CVideoModule& module);

}  // namespace sorbeth
