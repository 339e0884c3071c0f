/*
 * Decodes a track held in memory by pulling: Read asks Fill for frames, Fill repeats TState::Step
 * until enough wait, and Step takes one packet from the container through the decoder (Drain) and
 * the resampler (Convert) into Pending. FFmpeg reaches the bytes through the ReadPacket and Seek
 * callbacks, which share ReadAt. The end comes in two stages: InputDone once packets and decoder
 * are exhausted, then ResamplerDone once the resampler has given up its tail. Open builds the
 * whole chain before the first read, and Rewind builds it anew.
 */
#include "video/track_decoder.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "video/ffmpeg_util.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

namespace qv {

namespace {

constexpr int kIoBufferSize = 32 * 1024;

}  // namespace

struct TTrackDecoder::TState {
  TBytes Data;
  int64_t ReadAt = 0;  // the memory reader's place in Data
  int Rate = 48000;
  AVFormatContext* Format = nullptr;
  AVIOContext* Io = nullptr;
  AVCodecContext* Codec = nullptr;
  SwrContext* Resampler = nullptr;
  AVPacket* Packet = nullptr;
  AVFrame* Frame = nullptr;
  int Stream = -1;
  bool Mono = false;       // converted as one channel, doubled on the way out
  bool InputDone = false;  // every packet read and the decoder drained
  bool ResamplerDone = false;
  std::vector<float> Converted;  // the resampler's output, before it is made stereo
  std::vector<float> Pending;    // converted stereo frames not handed out yet
  size_t PendingAt = 0;          // the first of them, in floats

  ~TState() { Close(); }

  // Frees whatever exists and leaves the pointers null, so it works on a half-built state and may
  // run twice. Format goes before Io, which it reads through.
  void Close() {
    swr_free(&Resampler);
    avcodec_free_context(&Codec);
    if (Format) avformat_close_input(&Format);
    if (Io) {
      // FFmpeg may have replaced the buffer given to avio_alloc_context, so the current one is
      // freed through Io; freeing the context does not free it.
      av_freep(&Io->buffer);
      avio_context_free(&Io);
    }
    av_packet_free(&Packet);
    av_frame_free(&Frame);
  }

  static int ReadPacket(void* opaque, uint8_t* buf, int size) {
    auto* s = static_cast<TState*>(opaque);
    const int64_t left = int64_t(s->Data.size()) - s->ReadAt;
    // The end must be told as AVERROR_EOF; a custom reader may not return 0 for it.
    if (left <= 0) return AVERROR_EOF;
    const int n = int(std::min<int64_t>(left, size));
    std::memcpy(buf, s->Data.data() + s->ReadAt, size_t(n));
    s->ReadAt += n;
    return n;
  }

  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* s = static_cast<TState*>(opaque);
    const int64_t size = int64_t(s->Data.size());
    // AVSEEK_SIZE is a question about the length and must not move ReadAt.
    if (whence & AVSEEK_SIZE) return size;
    int64_t to = offset;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET:
        break;
      case SEEK_CUR:
        to = s->ReadAt + offset;
        break;
      case SEEK_END:
        to = size + offset;
        break;
      default:
        return -1;
    }
    // A place equal to size is allowed: the next ReadPacket then reports the end.
    if (to < 0 || to > size) return -1;
    s->ReadAt = to;
    return to;
  }

  // Starts from the first byte with Data and Rate kept, which lets the constructor and Rewind
  // share it. A throw halfway needs no cleanup here, because the destructor or the next Open calls
  // Close.
  void Open() {
    Close();
    ReadAt = 0;
    InputDone = ResamplerDone = false;
    Pending.clear();
    PendingAt = 0;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) throw ETrackUnreadable("out of memory");
    // The callbacks get this state's address, so it has to stay where it is while Io lives;
    // TTrackDecoder holds it by pointer.
    Io = avio_alloc_context(buffer, kIoBufferSize, 0, this, &ReadPacket, nullptr, &Seek);
    if (!Io) {
      // Without an Io, Close has no way to find the buffer, so it is freed here.
      av_free(buffer);
      throw ETrackUnreadable("out of memory");
    }
    Format = avformat_alloc_context();
    if (!Format) throw ETrackUnreadable("out of memory");
    Format->pb = Io;
    Format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (int e = avformat_open_input(&Format, nullptr, nullptr, nullptr); e < 0) {
      Format = nullptr;  // freed by the failed open
      throw ETrackUnreadable("not a sound file FFmpeg reads: " + AvErrorText(e));
    }
    if (int e = avformat_find_stream_info(Format, nullptr); e < 0)
      throw ETrackUnreadable("its streams cannot be read: " + AvErrorText(e));
    const AVCodec* decoder = nullptr;
    Stream = av_find_best_stream(Format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (Stream < 0 || !decoder) throw ETrackUnreadable("it holds no sound FFmpeg can decode");
    Codec = avcodec_alloc_context3(decoder);
    if (!Codec) throw ETrackUnreadable("out of memory");
    if (int e = avcodec_parameters_to_context(Codec, Format->streams[Stream]->codecpar); e < 0)
      throw ETrackUnreadable("its sound cannot be decoded: " + AvErrorText(e));
    if (int e = avcodec_open2(Codec, decoder, nullptr); e < 0)
      throw ETrackUnreadable("its sound cannot be decoded: " + AvErrorText(e));
    if (Codec->sample_rate <= 0 || Codec->ch_layout.nb_channels <= 0)
      throw ETrackUnreadable("its sound has no rate or no channels");
    // A mono track is converted as mono and sounds on both sides at its own level, as
    // players play it (a mix to stereo would lower its centre channel by 3 dB).
    Mono = Codec->ch_layout.nb_channels == 1;
    AVChannelLayout out;
    av_channel_layout_default(&out, Mono ? 1 : kChannels);
    const int e = swr_alloc_set_opts2(&Resampler, &out, AV_SAMPLE_FMT_FLT, Rate, &Codec->ch_layout,
                                      Codec->sample_fmt, Codec->sample_rate, 0, nullptr);
    if (e < 0 || swr_init(Resampler) < 0)
      throw ETrackUnreadable("its sound cannot be converted to the video's rate");
    Packet = av_packet_alloc();
    Frame = av_frame_alloc();
    if (!Packet || !Frame) throw ETrackUnreadable("out of memory");
  }

  size_t PendingFrames() const { return (Pending.size() - PendingAt) / kChannels; }

  // Appends the converted samples of in (null: what the resampler still holds).
  void Convert(const AVFrame* in) {
    const int inSamples = in ? in->nb_samples : 0;
    // An upper bound that counts what the resampler already holds, so the output fits in one
    // swr_convert call.
    const int room = swr_get_out_samples(Resampler, inSamples);
    if (room <= 0) {
      // Only a flush that has nothing left ends the track; an ordinary frame may yield nothing yet
      // while the resampler fills up.
      if (!in) ResamplerDone = true;
      return;
    }
    if (PendingAt > 0) {  // hand-out space first
      Pending.erase(Pending.begin(), Pending.begin() + std::ptrdiff_t(PendingAt));
      PendingAt = 0;
    }
    const int channels = Mono ? 1 : kChannels;
    Converted.resize(size_t(room) * size_t(channels));
    // The output format is interleaved float, so a single plane pointer is enough even for stereo.
    uint8_t* out[] = {reinterpret_cast<uint8_t*>(Converted.data())};
    const int got =
        swr_convert(Resampler, out, room,
                    in ? const_cast<const uint8_t**>(in->extended_data) : nullptr, inSamples);
    if (!in && got <= 0) ResamplerDone = true;
    if (got <= 0) return;
    if (!Mono) {
      Pending.insert(Pending.end(), Converted.begin(), Converted.begin() + got * kChannels);
      return;
    }
    // One mono sample becomes kChannels equal ones, so Pending holds stereo frames in either case.
    for (int i = 0; i < got; ++i) Pending.insert(Pending.end(), kChannels, Converted[size_t(i)]);
  }

  // Takes every frame the decoder has ready.
  void Drain() {
    for (;;) {
      const int e = avcodec_receive_frame(Codec, Frame);
      if (e < 0) {
        // Other errors, such as the decoder wanting more input, just end this round and leave
        // InputDone as it was.
        if (e == AVERROR_EOF) InputDone = true;
        return;
      }
      Convert(Frame);
      av_frame_unref(Frame);
    }
  }

  void Step() {
    // With the input over, each step flushes the resampler, until Convert sets ResamplerDone and
    // Fill's loop can end.
    if (InputDone) {
      Convert(nullptr);
      return;
    }
    const int e = av_read_frame(Format, Packet);
    // A read error counts as the end of the track, so what was decoded before it is still handed
    // out.
    if (e < 0) {
      avcodec_send_packet(Codec, nullptr);  // the end: the decoder gives what it holds
      Drain();
      // Set even if Drain saw no end-of-file code, otherwise Fill could keep stepping for ever.
      InputDone = true;
      return;
    }
    if (Packet->stream_index == Stream) {
      // A packet the decoder refuses is skipped, as players do.
      if (avcodec_send_packet(Codec, Packet) >= 0) Drain();
    }
    av_packet_unref(Packet);
  }
};

TTrackDecoder::TTrackDecoder(TBytes data, int sampleRate) : F(std::make_unique<TState>()) {
  QuietFfmpeg();
  F->Data = std::move(data);
  F->Rate = std::max(1, sampleRate);
  F->Open();
}

TTrackDecoder::~TTrackDecoder() = default;

// A step may add no frames (a packet of another stream) or more than asked for; the surplus stays
// in Pending for the next Read.
void TTrackDecoder::Fill(size_t frames) {
  while (F->PendingFrames() < frames && !F->ResamplerDone) F->Step();
}

size_t TTrackDecoder::Read(float* out, size_t frames) {
  Fill(frames);
  // Short only at the track's end: with 300 frames left, a request for 1000 gives 300 and the next
  // one 0.
  const size_t n = std::min(frames, F->PendingFrames());
  std::copy_n(F->Pending.data() + F->PendingAt, n * kChannels, out);
  F->PendingAt += n * kChannels;
  FPosition += int64_t(n);
  return n;
}

void TTrackDecoder::Rewind() {
  // Can throw ETrackUnreadable like the constructor; FPosition is reset only after the chain is
  // rebuilt.
  F->Open();
  FPosition = 0;
}

int64_t MeasureTrackFrames(const TBytes& data, int sampleRate) {
  TTrackDecoder decoder(data, sampleRate);
  std::vector<float> sink(8192 * TTrackDecoder::kChannels);
  while (decoder.Read(sink.data(), 8192) > 0) {
  }
  return decoder.Position();
}

}  // namespace qv
