#include "host/containers/image_open.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "host/containers/tsk_walk.h"

namespace pfshost {
namespace {

// TSK reads an image inside another level through this record: TSK's own
// first, then the Input it reads from.
struct InputImage {
    TSK_IMG_INFO info{};
    Input* input = nullptr;
};

ssize_t ReadInputImage(TSK_IMG_INFO* image, TSK_OFF_T offset, char* buffer, std::size_t count) {
    // info is InputImage's first member: the record's address is its own.
    Input& input = *reinterpret_cast<InputImage*>(image)->input;
    const std::int64_t got = offset < 0 ? -1 : input.ReadAt(static_cast<std::uint64_t>(offset), buffer, count);
    return static_cast<ssize_t>(got);
}

void CloseInputImage(TSK_IMG_INFO* image) { delete reinterpret_cast<InputImage*>(image); }

void StatInputImage(TSK_IMG_INFO*, FILE*) {}

bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string TypeName(const TSK_IMG_INFO& image) {
    if (image.itype == TSK_IMG_TYPE_RAW) return image.num_img > 1 ? "split-raw" : "raw";
    const char* name = tsk_img_type_toname(image.itype);
    return name != nullptr ? name : "unknown";
}

}  // namespace

std::vector<std::string> ImageSegments(const std::string& path) {
    const std::size_t size = path.size();
    if (size < 4 || path.compare(size - 4, 4, ".001") != 0) return {path};
    std::vector<std::string> segments{path};
    const std::string stem = path.substr(0, size - 3);
    for (int number = 2; number <= 999; ++number) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%03d", number);
        if (!Exists(stem + suffix)) break;
        segments.push_back(stem + suffix);
    }
    return segments;
}

bool WalkImageFiles(WalkState& state, const std::vector<std::string>& segments, SourceOrigin& where,
                    std::string& message) {
    std::vector<const char*> names;
    for (const std::string& segment : segments) names.push_back(segment.c_str());
    TSK_IMG_INFO* image = tsk_img_open_utf8(static_cast<int>(names.size()), names.data(), TSK_IMG_TYPE_DETECT, 0);
    if (image == nullptr) {
        message = "cannot open " + where.levels[0].name + " as a disk image" + TskDetail() +
                  "; check that it is a raw, E01, VMDK or VHD image (a split image named from its .001)";
        return false;
    }
    where.levels[0].type = TypeName(*image);
    WalkOpenedImage(state, image, where);
    tsk_img_close(image);
    return true;
}

void WalkImageInput(WalkState& state, Input& source, const SourceOrigin& where) {
    auto record = std::make_unique<InputImage>();
    record->input = &source;
    TSK_IMG_INFO* image = tsk_img_open_external(record.get(), static_cast<TSK_OFF_T>(source.Size()), 512,
                                                ReadInputImage, CloseInputImage, StatInputImage);
    if (image == nullptr) {
        Report(state, ContainerProblemKind::NotAContainer, where,
               "cannot read " + LevelName(where) + " as a disk image" + TskDetail() + "; it is skipped");
        return;
    }
    record.release();  // tsk_img_close deletes it through CloseInputImage
    WalkOpenedImage(state, image, where);
    tsk_img_close(image);
}

}  // namespace pfshost
