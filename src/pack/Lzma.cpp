/*
 * Compresses and decompresses LZMA streams through the LZMA SDK, bridging its C stream callbacks
 * to the program's ByteSource and ByteSink. LzmaCompress writes the 5-byte property header itself,
 * then lets the SDK encode the rest with an end mark. LzmaReader decodes lazily: its first Read
 * parses the header and allocates the decoder, and later calls refill a 64 KB input buffer as the
 * decoder consumes it. Any failure is stored in result_ and makes every later Read return false at
 * once. LzmaDecompress is a loop of Read and Write over that reader.
 */
#include "Lzma.h"

#include <cstdlib>
#include <vector>

extern "C" {
#include "LzmaDec.h"
#include "LzmaEnc.h"
}

namespace {

// The SDK may ask for zero bytes; that yields no allocation instead of a malloc(0) result.
void* Allocate(void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void Release(void*, void* address) { std::free(address); }
ISzAlloc g_allocator = {Allocate, Release};

// The SDK's streams: the interface is the first member, so the SDK's pointer is the wrapper's.
struct SourceStream {
  ISeqInStream stream;
  ByteSource* source;
};
struct SinkStream {
  ISeqOutStream stream;
  ByteSink* sink;
};

// Passing fewer bytes than asked is allowed by the SDK; a count of zero tells it the input has
// ended.
SRes ReadSource(void* p, void* buffer, size_t* size) {
  SourceStream* in = static_cast<SourceStream*>(p);
  size_t got = 0;
  if (!in->source->Read(buffer, *size, &got)) return SZ_ERROR_READ;
  *size = got;
  return SZ_OK;
}

// Returning fewer bytes than size is how the SDK learns that a write failed, and it then reports
// SZ_ERROR_WRITE.
size_t WriteSink(void* p, const void* data, size_t size) {
  SinkStream* out = static_cast<SinkStream*>(p);
  return out->sink->Write(data, size) ? size : 0;
}

LzmaResult ResultOf(SRes result) {
  switch (result) {
    case SZ_OK:
      return LzmaResult::kOk;
    case SZ_ERROR_READ:
      return LzmaResult::kReadFailed;
    case SZ_ERROR_WRITE:
      return LzmaResult::kWriteFailed;
    case SZ_ERROR_MEM:
      return LzmaResult::kOutOfMemory;
    // Any other code becomes kDamaged, including one LzmaEnc_SetProps returns when it refuses the
    // settings.
    default:
      return LzmaResult::kDamaged;
  }
}

struct EncoderDeleter {
  // The same allocator serves both the SDK's small and big allocations, so both are released
  // through it.
  void operator()(void* encoder) const { LzmaEnc_Destroy(encoder, &g_allocator, &g_allocator); }
};

constexpr size_t kInputBufferSize = 1 << 16;

// The coder's mode and hash width for a match finder; kLevels leaves the level's (-1).
void SetMatchFinder(LzmaMatchFinder finder, CLzmaEncProps* props) {
  switch (finder) {
    case LzmaMatchFinder::kLevels:
      return;
    case LzmaMatchFinder::kHashChain4:
      props->btMode = 0, props->numHashBytes = 4;
      return;
    case LzmaMatchFinder::kBinaryTree2:
      props->btMode = 1, props->numHashBytes = 2;
      return;
    case LzmaMatchFinder::kBinaryTree3:
      props->btMode = 1, props->numHashBytes = 3;
      return;
    case LzmaMatchFinder::kBinaryTree4:
      props->btMode = 1, props->numHashBytes = 4;
      return;
  }
}

}  // namespace

const char* LzmaResultText(LzmaResult result) {
  switch (result) {
    case LzmaResult::kOk:
      return "no error";
    case LzmaResult::kReadFailed:
      return "the data could not be read";
    case LzmaResult::kWriteFailed:
      return "the data could not be written";
    case LzmaResult::kDamaged:
      return "the compressed data is damaged";
    case LzmaResult::kOutOfMemory:
      return "not enough memory";
  }
  // Reached only for a value outside the enum's named members.
  return "unknown error";
}

LzmaResult LzmaCompress(ByteSource& in, ByteSink& out, const LzmaSettings& settings) {
  std::unique_ptr<void, EncoderDeleter> encoder(LzmaEnc_Create(&g_allocator));
  if (!encoder) return LzmaResult::kOutOfMemory;
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = settings.level;
  props.dictSize = settings.dictionarySize;
  props.lc = settings.literalContextBits;
  props.lp = settings.literalPositionBits;
  props.pb = settings.positionBits;
  props.fb = settings.fastBytes;
  SetMatchFinder(settings.matchFinder, &props);
  // The reader stops only at this mark; without it, LzmaReader::Read would reach the input's end
  // with no FINISHED_WITH_MARK status and report kDamaged.
  props.writeEndMark = 1;
  SRes result = LzmaEnc_SetProps(encoder.get(), &props);
  if (result != SZ_OK) return ResultOf(result);

  Byte header[LZMA_PROPS_SIZE];
  SizeT headerSize = sizeof header;
  result = LzmaEnc_WriteProperties(encoder.get(), header, &headerSize);
  if (result != SZ_OK) return ResultOf(result);
  // The header goes out before any input is read, so a failing source still leaves these 5 bytes
  // in out.
  if (!out.Write(header, headerSize)) return LzmaResult::kWriteFailed;

  SourceStream source = {{ReadSource}, &in};
  SinkStream sink = {{WriteSink}, &out};
  return ResultOf(LzmaEnc_Encode(encoder.get(), &sink.stream, &source.stream, nullptr, &g_allocator, &g_allocator));
}

struct LzmaReader::Decoder {
  Decoder() { LzmaDec_Construct(&state); }
  ~Decoder() { LzmaDec_Free(&state, &g_allocator); }
  CLzmaDec state;
  // The input is buffered here and handed to the decoder in whatever part it has not consumed yet;
  // inputPos to inputSize is the unconsumed part.
  std::vector<Byte> input = std::vector<Byte>(kInputBufferSize);
  size_t inputPos = 0;
  size_t inputSize = 0;
  // Set once a read of compressed gives zero bytes.
  bool inputEnded = false;
};

LzmaReader::LzmaReader(ByteSource& compressed) : compressed_(compressed) {}

LzmaReader::~LzmaReader() = default;

bool LzmaReader::Fail(LzmaResult result) {
  result_ = result;
  return false;
}

// Called only when the buffer is fully consumed, so it overwrites the buffer from its start.
bool LzmaReader::Refill() {
  Decoder& d = *decoder_;
  size_t got = 0;
  if (!compressed_.Read(d.input.data(), d.input.size(), &got)) return Fail(LzmaResult::kReadFailed);
  d.inputPos = 0;
  d.inputSize = got;
  d.inputEnded = got == 0;
  return true;
}

bool LzmaReader::Start() {
  decoder_ = std::make_unique<Decoder>();
  Byte header[LZMA_PROPS_SIZE];
  size_t have = 0;
  // The source may give fewer bytes than asked, such as 7 at a time, so the 5 header bytes are
  // collected over several reads; zero bytes before all 5 arrive means the stream is too short.
  while (have < sizeof header) {
    size_t got = 0;
    if (!compressed_.Read(header + have, sizeof header - have, &got)) return Fail(LzmaResult::kReadFailed);
    if (got == 0) return Fail(LzmaResult::kDamaged);
    have += got;
  }
  SRes result = LzmaDec_Allocate(&decoder_->state, header, LZMA_PROPS_SIZE, &g_allocator);
  if (result != SZ_OK) return Fail(result == SZ_ERROR_MEM ? LzmaResult::kOutOfMemory : LzmaResult::kDamaged);
  LzmaDec_Init(&decoder_->state);
  return true;
}

bool LzmaReader::Read(void* buffer, size_t size, size_t* got) {
  *got = 0;
  // A stored failure is sticky: once set, every Read fails without touching the source again.
  if (result_ != LzmaResult::kOk) return false;
  if (!decoder_ && !Start()) return false;
  Decoder& d = *decoder_;
  Byte* dest = static_cast<Byte*>(buffer);
  while (*got < size && !finished_) {
    if (d.inputPos == d.inputSize && !d.inputEnded && !Refill()) return false;
    SizeT destLen = size - *got;
    SizeT srcLen = d.inputSize - d.inputPos;
    ELzmaStatus status;
    // LZMA_FINISH_ANY lets the decoder stop when dest is full in the middle of the stream; it
    // resumes on the next call from its saved state.
    SRes result = LzmaDec_DecodeToBuf(&d.state, dest + *got, &destLen, d.input.data() + d.inputPos, &srcLen,
                                      LZMA_FINISH_ANY, &status);
    d.inputPos += srcLen;
    *got += destLen;
    if (result != SZ_OK) return Fail(LzmaResult::kDamaged);
    if (status == LZMA_STATUS_FINISHED_WITH_MARK) {
      finished_ = true;
    } else if (d.inputEnded && destLen == 0) {
      return Fail(LzmaResult::kDamaged);  // the stream ends before its end mark
    }
  }
  return true;
}

LzmaResult LzmaDecompress(ByteSource& compressed, ByteSink& out) {
  LzmaReader reader(compressed);
  std::vector<char> buffer(1 << 16);
  for (;;) {
    size_t got = 0;
    if (!reader.Read(buffer.data(), buffer.size(), &got)) return reader.result();
    // Read returns true with zero bytes here only after the end mark, since the buffer is never
    // empty.
    if (got == 0) return LzmaResult::kOk;
    if (!out.Write(buffer.data(), got)) return LzmaResult::kWriteFailed;
  }
}
