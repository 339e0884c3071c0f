/*
 * Decodes a HEIF or AVIF picture held in memory into an 8-bit RGB or RGBA QImage and collects its
 * EXIF tags on the way. Every object libheif hands out goes straight into an owning pointer, so an
 * early return releases whatever was acquired so far. The EXIF block is read before the pixels, so
 * facts may be filled even when decoding then fails, while out is written only after the pixels
 * have been copied.
 */
#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/failure_guard.h"
#include "picture/picture_decode.h"
#include "picture/picture_metadata.h"

namespace qv {

namespace {

// libheif refuses pictures of more than this squared pixels before decoding
// (144 megapixels).
constexpr int kMaxSide = 12000;

// Makes libheif's release function part of the deleter's type, so no pointer to it has to be
// stored or passed in.
template <typename T, void (*Free)(T*)>
struct THeifFree {
  void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using THeifPtr = std::unique_ptr<T, THeifFree<T, Free>>;
using TContext = THeifPtr<heif_context, heif_context_free>;
using THandle = THeifPtr<const heif_image_handle, heif_image_handle_release>;
using TImage = THeifPtr<const heif_image, heif_image_release>;

// The first EXIF block: 4 bytes giving the offset of its TIFF header, then the block.
void ReadExif(const heif_image_handle* handle, TPictureFacts& facts) {
  heif_item_id id;
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1) return;
  size_t size = heif_image_handle_get_metadata_size(handle, id);
  // The 4 offset bytes plus the 8 of a TIFF header. The reads of block[0] to block[3] and the
  // subtraction of 4 below rely on this minimum.
  if (size < 4 + 8) return;
  std::vector<uint8_t> block(size);
  if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return;
  uint32_t skip =
      uint32_t(block[0]) << 24 | uint32_t(block[1]) << 16 | uint32_t(block[2]) << 8 | block[3];
  // skip comes from the file. Compared this way round nothing can wrap, since size is at least 12.
  // With size 100 and skip 6, ReadExifBlock gets 90 bytes starting at block[10].
  if (skip > size - 4) return;
  ReadExifBlock(block.data() + 4 + skip, size - 4 - skip, facts);
}

}  // namespace

bool DecodeWithLibHeif(const uint8_t* data, size_t size, QSize fit, TDecoded& out,
                       TPictureFacts& facts) {
  return SwallowFailuresOr(false, "DecodeWithLibHeif", [&] {
    TContext ctx(heif_context_alloc());
    if (!ctx) return false;
    heif_context_set_maximum_image_size_limit(ctx.get(), kMaxSide);
    // The context refers to data instead of copying it, so data must stay unchanged until ctx is
    // gone at the end of the lambda.
    if (heif_context_read_from_memory_without_copy(ctx.get(), data, size, nullptr).code !=
        heif_error_Ok)
      return false;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(ctx.get(), &rawHandle).code != heif_error_Ok)
      return false;
    THandle handle(rawHandle);
    ReadExif(handle.get(), facts);

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    heif_image* rawImage = nullptr;
    // libheif applies the file's own rotation and mirroring while decoding.
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          nullptr)
            .code != heif_error_Ok)
      return false;
    TImage image(rawImage);
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    const int bpp = alpha ? 4 : 3;
    if (!plane || w <= 0 || h <= 0 || stride < w * bpp) return false;
    QImage picture(w, h, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (picture.isNull()) return false;
    // Copied row by row because the two sides pad their rows independently: QImage aligns rows to
    // 4 bytes, so 5 RGB pixels are 15 bytes in a row of 16.
    for (int y = 0; y < h; ++y)
      std::memcpy(picture.scanLine(y), plane + size_t(y) * stride, size_t(w) * bpp);
    out.FullSize = picture.size();
    // libheif has no reduced decoding: the full picture is scaled down.
    out.Image = ScaleToFit(picture, fit);
    int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    out.BitsPerSample = bits > 0 ? bits : 8;
    out.SamplesPerPixel = bpp;
    return true;
  });
}

}  // namespace qv
