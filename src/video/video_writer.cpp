#include "video/video_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "video/ffmpeg_util.h"
#include "video/frame_convert.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace qv {
namespace {

[[noreturn]] void Fail(const std::string& what, int err) {
  throw EVideoWrite(what + ": " + AvErrorText(err), err);
}

void Check(int err, const char* what) {
  if (err < 0) Fail(what, err);
}

}  // namespace

TVideoFrame::~TVideoFrame() {
  av_frame_free(&F);
}

TVideoFrame::TVideoFrame(const TVideoFrame& other) {
  if (other.F) {
    F = av_frame_clone(other.F);
    if (!F) Fail("out of memory", AVERROR(ENOMEM));
  }
}

TVideoFrame& TVideoFrame::operator=(const TVideoFrame& other) {
  if (this != &other) *this = TVideoFrame(other);
  return *this;
}

TVideoFrame& TVideoFrame::operator=(TVideoFrame&& other) noexcept {
  if (this != &other) {
    av_frame_free(&F);
    F = other.F;
    other.F = nullptr;
  }
  return *this;
}

void TVideoFrame::Convert(const uint8_t* bgra, ptrdiff_t stride, int width, int height) {
  if (F && (F->width != width || F->height != height)) av_frame_free(&F);
  if (!F) {
    F = av_frame_alloc();
    if (!F) Fail("out of memory", AVERROR(ENOMEM));
    F->format = AV_PIX_FMT_YUV420P;
    F->width = width;
    F->height = height;
    F->color_range = AVCOL_RANGE_MPEG;
    F->color_primaries = AVCOL_PRI_BT709;
    F->color_trc = AVCOL_TRC_BT709;
    F->colorspace = AVCOL_SPC_BT709;
    Check(av_frame_get_buffer(F, 0), "out of memory");
  } else {
    Check(av_frame_make_writable(F), "out of memory");
  }
  ConvertBgraTo420(
      bgra, stride, width, height,
      {F->data[0], F->data[1], F->data[2], F->linesize[0], F->linesize[1], F->linesize[2]});
}

bool TVideoFrame::SharesPixelsWith(const TVideoFrame& other) const {
  return F && other.F && F->buf[0] && other.F->buf[0] && F->buf[0]->data == other.F->buf[0]->data;
}

bool EVideoWrite::NoSpace() const {
  // A file-size limit (EFBIG) leaves no room for the file either.
  return AvError == AVERROR(ENOSPC) || AvError == AVERROR(EDQUOT) || AvError == AVERROR(EFBIG);
}

struct TVideoWriter::TState {
  TVideoOptions Options;
  AVFormatContext* Fmt = nullptr;
  AVCodecContext* Video = nullptr;
  AVCodecContext* Audio = nullptr;
  AVStream* VideoStream = nullptr;
  AVStream* AudioStream = nullptr;
  TVideoFrame Last;            // the frame converted last by WriteFrame(bgra)
  AVFrame* Picture = nullptr;  // the frame being sent, stamped with its time
  AVFrame* Sound = nullptr;
  AVPacket* Packet = nullptr;
  bool Opened = false;         // the file is open
  bool Finished = false;       // the trailer is written
  std::vector<float> Pending;  // audio samples waiting for a whole encoder frame

  ~TState() {
    av_frame_free(&Picture);
    av_frame_free(&Sound);
    av_packet_free(&Packet);
    avcodec_free_context(&Video);
    avcodec_free_context(&Audio);
    if (Fmt && Opened) avio_closep(&Fmt->pb);
    avformat_free_context(Fmt);
  }

  // Hands the encoder's packets to the muxer, which interleaves the two streams.
  void Drain(AVCodecContext* codec, AVStream* stream) {
    for (;;) {
      const int r = avcodec_receive_packet(codec, Packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      Check(r, "encoding failed");
      av_packet_rescale_ts(Packet, codec->time_base, stream->time_base);
      Packet->stream_index = stream->index;
      const int w = av_interleaved_write_frame(Fmt, Packet);
      if (w < 0) Fail("cannot write the video", w);
    }
  }

  void Send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
    Check(avcodec_send_frame(codec, frame), "encoding failed");
    Drain(codec, stream);
  }
};

TVideoWriter::TVideoWriter(const std::string& path, const TVideoOptions& options, bool withAudio)
    : F(std::make_unique<TState>()) {
  QuietFfmpeg();
  F->Options = options;
  const bool mp4 = options.Format == TVideoFormat::Mp4;
  Check(avformat_alloc_output_context2(&F->Fmt, nullptr, mp4 ? "mp4" : "webm",
                                       ("file:" + path).c_str()),
        "cannot make the container");
  F->Packet = av_packet_alloc();
  if (!F->Packet) Fail("out of memory", AVERROR(ENOMEM));

  // ---- the pictures ----
  const AVCodec* vc = avcodec_find_encoder_by_name(mp4 ? "libx264" : "libvpx-vp9");
  if (!vc)
    Fail(std::string("FFmpeg has no ") + (mp4 ? "H.264" : "VP9") + " encoder",
         AVERROR_ENCODER_NOT_FOUND);
  F->Video = avcodec_alloc_context3(vc);
  AVCodecContext* v = F->Video;
  v->width = options.Width;
  v->height = options.Height;
  v->time_base = AVRational{1, options.Fps};
  v->framerate = AVRational{options.Fps, 1};
  v->pix_fmt = AV_PIX_FMT_YUV420P;
  v->color_range = AVCOL_RANGE_MPEG;
  v->color_primaries = AVCOL_PRI_BT709;
  v->color_trc = AVCOL_TRC_BT709;
  v->colorspace = AVCOL_SPC_BT709;
  v->sample_aspect_ratio = AVRational{1, 1};
  v->gop_size = options.Fps * 4;  // a key frame every 4 seconds: seeking stays quick
  // Two encoding threads beside the rendering thread: x264's frame threads each hold a
  // set of frames, and more of them buy little on a small machine but cost memory.
  v->thread_count = 2;
  const int quality = options.Quality < 0 ? DefaultQuality(options.Format) : options.Quality;
  if (mp4) {
    v->profile = FF_PROFILE_H264_HIGH;
    av_opt_set(v->priv_data, "profile", "high", 0);
    // A slideshow holds still most of the time. The superfast preset with macroblock
    // trees over a short lookahead keeps what matters there (a still picture refined
    // frame after frame): measured on a show of 24 MP photos against veryfast, 0.6 of
    // the time, 0.85 of the memory and a file no larger.
    av_opt_set(v->priv_data, "preset", "superfast", 0);
    av_opt_set(v->priv_data, "x264-params", "mbtree=1:rc-lookahead=5", 0);
    av_opt_set_double(v->priv_data, "crf", quality, 0);
  } else {
    v->bit_rate = 0;  // constant quality
    av_opt_set_int(v->priv_data, "crf", quality, 0);
    av_opt_set(v->priv_data, "deadline", "realtime", 0);
    av_opt_set_int(v->priv_data, "cpu-used", 8, 0);
    av_opt_set_int(v->priv_data, "row-mt", 1, 0);
    av_opt_set_int(v->priv_data, "tile-columns", 2, 0);
    // The realtime deadline looks at no frame ahead, but libvpx still holds 25 of them
    // unless told not to: about 110 MB at 1080p for the same video stream, bit for bit.
    av_opt_set_int(v->priv_data, "lag-in-frames", 0, 0);
  }
  if (F->Fmt->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(v, vc, nullptr), "cannot open the video encoder");
  F->VideoStream = avformat_new_stream(F->Fmt, nullptr);
  if (!F->VideoStream) Fail("out of memory", AVERROR(ENOMEM));
  Check(avcodec_parameters_from_context(F->VideoStream->codecpar, v), "video stream");
  F->VideoStream->time_base = v->time_base;
  F->VideoStream->avg_frame_rate = v->framerate;

  F->Picture = av_frame_alloc();
  if (!F->Picture) Fail("out of memory", AVERROR(ENOMEM));

  // ---- the music ----
  if (withAudio) {
    const AVCodec* ac = avcodec_find_encoder_by_name(mp4 ? "aac" : "libopus");
    if (!ac)
      Fail(std::string("FFmpeg has no ") + (mp4 ? "AAC" : "Opus") + " encoder",
           AVERROR_ENCODER_NOT_FOUND);
    F->Audio = avcodec_alloc_context3(ac);
    AVCodecContext* a = F->Audio;
    a->sample_rate = kSampleRate;
    a->sample_fmt = mp4 ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_FLT;
    av_channel_layout_default(&a->ch_layout, kChannels);
    a->bit_rate = mp4 ? 192000 : 128000;
    a->time_base = AVRational{1, kSampleRate};
    if (mp4) a->profile = FF_PROFILE_AAC_LOW;
    if (F->Fmt->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(a, ac, nullptr), "cannot open the audio encoder");
    F->AudioStream = avformat_new_stream(F->Fmt, nullptr);
    if (!F->AudioStream) Fail("out of memory", AVERROR(ENOMEM));
    Check(avcodec_parameters_from_context(F->AudioStream->codecpar, a), "audio stream");
    F->AudioStream->time_base = a->time_base;
    F->Sound = av_frame_alloc();
    if (!F->Sound) Fail("out of memory", AVERROR(ENOMEM));
  }

  const int r = avio_open(&F->Fmt->pb, F->Fmt->url, AVIO_FLAG_WRITE);
  if (r < 0) Fail("cannot create " + path, r);
  F->Opened = true;
  AVDictionary* opts = nullptr;
  if (mp4) av_dict_set(&opts, "movflags", "+faststart", 0);
  const int h = avformat_write_header(F->Fmt, &opts);
  av_dict_free(&opts);
  if (h < 0) Fail("cannot write the video", h);
}

TVideoWriter::~TVideoWriter() = default;

void TVideoWriter::WriteFrame(const uint8_t* bgra, ptrdiff_t stride, bool same) {
  if (!same || F->Last.Empty()) F->Last.Convert(bgra, stride, F->Options.Width, F->Options.Height);
  WriteFrame(F->Last);
}

void TVideoWriter::WriteFrame(const TVideoFrame& frame) {
  if (!frame.F || frame.F->width != F->Options.Width || frame.F->height != F->Options.Height)
    Fail("a frame of the wrong size", AVERROR(EINVAL));
  // A reference of our own carries this frame's time; the encoder lets go of the pixels
  // once it has copied them.
  Check(av_frame_ref(F->Picture, frame.F), "out of memory");
  F->Picture->pts = FFrames++;
  try {
    F->Send(F->Video, F->VideoStream, F->Picture);
  } catch (...) {
    av_frame_unref(F->Picture);
    throw;
  }
  av_frame_unref(F->Picture);
}

void TVideoWriter::WriteAudio(const float* samples, size_t frames) {
  if (!F->Audio || frames == 0) return;
  F->Pending.insert(F->Pending.end(), samples, samples + frames * kChannels);
  const size_t size = size_t(F->Audio->frame_size > 0 ? F->Audio->frame_size : 1024);
  size_t whole = F->Pending.size() / kChannels / size;
  for (size_t i = 0; i < whole; ++i) EncodeAudioFrame(size);
}

// Encodes the first `frames` pending samples as one encoder frame.
void TVideoWriter::EncodeAudioFrame(size_t frames) {
  AVFrame* s = F->Sound;
  av_frame_unref(s);
  s->format = F->Audio->sample_fmt;
  s->sample_rate = kSampleRate;
  Check(av_channel_layout_copy(&s->ch_layout, &F->Audio->ch_layout), "out of memory");
  s->nb_samples = int(frames);
  Check(av_frame_get_buffer(s, 0), "out of memory");
  const float* in = F->Pending.data();
  if (F->Audio->sample_fmt == AV_SAMPLE_FMT_FLTP) {
    auto* l = reinterpret_cast<float*>(s->data[0]);
    auto* r = reinterpret_cast<float*>(s->data[1]);
    for (size_t i = 0; i < frames; ++i) {
      l[i] = in[2 * i];
      r[i] = in[2 * i + 1];
    }
  } else {
    std::memcpy(s->data[0], in, frames * kChannels * sizeof(float));
  }
  s->pts = FSamples;
  FSamples += int64_t(frames);
  F->Pending.erase(F->Pending.begin(), F->Pending.begin() + ptrdiff_t(frames * kChannels));
  F->Send(F->Audio, F->AudioStream, s);
}

void TVideoWriter::Finish() {
  if (F->Finished) return;
  if (F->Audio) {
    // The last samples make a shorter frame, which every encoder takes at the end.
    if (!F->Pending.empty()) EncodeAudioFrame(F->Pending.size() / kChannels);
    F->Send(F->Audio, F->AudioStream, nullptr);
  }
  F->Send(F->Video, F->VideoStream, nullptr);
  const int t = av_write_trailer(F->Fmt);
  if (t < 0) Fail("cannot write the video", t);
  F->Finished = true;
  const int c = avio_closep(&F->Fmt->pb);
  F->Opened = false;
  if (c < 0) Fail("cannot write the video", c);
}

}  // namespace qv
