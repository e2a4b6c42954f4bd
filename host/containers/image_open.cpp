/*
 * Opens disk images with TSK, passes them to the volume walk or to carving, and closes them
 * afterwards. An outermost image comes as file paths: ImageSegments gathers the parts of a split
 * one, ImageTypeOf picks the format from the image's bytes, and WalkImageFiles opens the parts
 * under that format. An image nested in another level has no path, so WalkImageInput wraps its
 * Input in an InputImage, through whose callbacks TSK reads it.
 */
#include "host/containers/image_open.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <memory>

#include "host/containers/carving.h"
#include "host/containers/tsk_walk.h"

namespace pfshost {
namespace {

// TSK reads an image inside another level through this record: TSK's own
// first, then the Input it reads from.
struct InputImage {
    TSK_IMG_INFO info{};
    // Not owned: CloseInputImage frees the record and leaves the Input to its owner.
    Input* input = nullptr;
};

ssize_t ReadInputImage(TSK_IMG_INFO* image, TSK_OFF_T offset, char* buffer, std::size_t count) {
    // info is InputImage's first member: the record's address is its own.
    Input& input = *reinterpret_cast<InputImage*>(image)->input;
    // A negative offset is refused before the cast, which would turn -1 into a huge position.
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
    // TSK's raw type covers both cases, so the number of files tells a split image from a single
    // one.
    if (image.itype == TSK_IMG_TYPE_RAW) return image.num_img > 1 ? "split-raw" : "raw";
    const char* name = Tsk().tsk_img_type_toname(image.itype);
    return name != nullptr ? name : "unknown";
}

}  // namespace

std::vector<std::string> ImageSegments(const std::string& path) {
    const std::size_t size = path.size();
    if (size < 4 || path.compare(size - 4, 4, ".001") != 0) return {path};
    std::vector<std::string> segments{path};
    // Drops the three digits and keeps the dot: disk.001 gives the stem "disk.", to which 002 is
    // then added.
    const std::string stem = path.substr(0, size - 3);
    for (int number = 2; number <= 999; ++number) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%03d", number);
        // The first gap ends the list: with .002 and .004 present but no .003, .004 is left out.
        if (!Exists(stem + suffix)) break;
        segments.push_back(stem + suffix);
    }
    return segments;
}

ImageType ImageTypeOf(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail) {
    const auto starts = [](std::span<const std::uint8_t> bytes, std::string_view magic) {
        // Where char is signed, the magic's 0xff would be -1 and never equal the byte 255 without
        // this cast.
        const auto same = [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; };
        return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin(), same);
    };
    // The length is given because the magic ends in a zero byte, at which a view made from the
    // bare literal would stop.
    if (starts(head, std::string_view("EVF\x09\x0d\x0a\xff\x00", 8))) return ImageType::Ewf;
    if (starts(head, "KDMV")) return ImageType::Vmdk;
    if (starts(head, "conectix") || starts(tail, "conectix")) return ImageType::Vhd;
    return ImageType::Raw;
}

bool WalkImageFiles(WalkState& state, const std::vector<std::string>& segments, ImageType type,
                    SourceOrigin& where, std::string& message, bool volumes) {
    std::vector<const char*> names;
    for (const std::string& segment : segments) names.push_back(segment.c_str());
    const TSK_IMG_TYPE_ENUM tskType = type == ImageType::Ewf    ? TSK_IMG_TYPE_EWF_EWF
                                      : type == ImageType::Vmdk ? TSK_IMG_TYPE_VMDK_VMDK
                                      : type == ImageType::Vhd  ? TSK_IMG_TYPE_VHD_VHD
                                                                : TSK_IMG_TYPE_RAW;
    TSK_IMG_INFO* image = Tsk().tsk_img_open_utf8(static_cast<int>(names.size()), names.data(), tskType, 0);
    if (image == nullptr) {
        message = "cannot open " + where.levels[0].name + " as a disk image" + TskDetail() +
                  "; check that it is a raw, E01, VMDK or VHD image (a split image named from its .001)";
        return false;
    }
    where.levels[0].type = TypeName(*image);
    if (volumes) {
        WalkOpenedImage(state, image, where);
    } else {
        CarveWholeImage(state, image, where);
    }
    Tsk().tsk_img_close(image);
    return true;
}

void WalkImageInput(WalkState& state, Input& source, const SourceOrigin& where) {
    // The unique_ptr frees the record on the failure return; once the open succeeds, ownership
    // passes to TSK's image.
    auto record = std::make_unique<InputImage>();
    record->input = &source;
    TSK_IMG_INFO* image = Tsk().tsk_img_open_external(record.get(), static_cast<TSK_OFF_T>(source.Size()), 512,
                                                ReadInputImage, CloseInputImage, StatInputImage);
    if (image == nullptr) {
        Report(state, ContainerProblemKind::NotAContainer, where,
               "cannot read " + LevelName(where) + " as a disk image" + TskDetail() + "; it is skipped");
        return;
    }
    record.release();  // tsk_img_close deletes it through CloseInputImage
    WalkOpenedImage(state, image, where);
    Tsk().tsk_img_close(image);
}

}  // namespace pfshost
