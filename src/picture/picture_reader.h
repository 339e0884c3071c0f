// The one picture reader of every window: turns the bytes of a stored image file into
// an upright picture and the facts the caption and the information panel read.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

#include "app/picture_facts.h"

namespace qv {

struct TPicture {
  QImage Image;  // upright; the blank picture (1 x 1, transparent) when not decodable
  TPictureFacts Facts;
};

// Reads a picture, recognising its format from the content (the file name is not
// needed). JPEG and TIFF pictures are turned upright by their orientation tag (even a
// tag left stale by editing software: that is what the tag says).
//
// fitWithin, when valid and not empty, asks for a picture no larger than it (aspect
// kept, never enlarged), decoded with the decoder's own downscaling where it has one
// (JPEG's DCT scaling, JPEG 2000 resolution levels, a camera RAW file's embedded
// preview or half-size developing). The facts still give the full upright size.
//
// Formats that cannot be decoded (EMF, PostScript, PDF, video, damaged or unknown
// data) give the blank picture, Facts.Decoded false and default facts except Format.
// Never throws. Safe to call from several threads at once.
TPicture ReadPicture(const QByteArray& data, QSize fitWithin = QSize());
TPicture ReadPicture(const std::vector<uint8_t>& data, QSize fitWithin = QSize());

// The blank picture: 1 x 1, fully transparent.
QImage BlankPicture();

}  // namespace qv
