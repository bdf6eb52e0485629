// SDL_mixer's functions that the audio device calls, opened at the first call (see LazyLibrary.h). A
// function the device starts to use is added to this list; the link says so when one is missing.

#include "engine/render/LazyLibrary.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace engine {

LazyLibrary& MixerLibrary() {
    // Built on the first call and shared by every function listed below, so they all resolve
    // against one library object.
    static LazyLibrary library("libSDL2_mixer-2.0.so.0");
    return library;
}

}  // namespace engine

// Supplies the library accessor, so each entry gives just the signature, the arguments to forward
// and a failure value. The accessor is fully qualified because the entries stand outside the
// engine namespace, and the parentheses around the parameter and argument lists keep their commas
// from splitting the macro's arguments.
#define STRIDE_MIX_FUNCTION(ret, name, params, args, fail) \
    STRIDE_LAZY_FUNCTION(engine::MixerLibrary, ret, name, params, args, fail)

// The last argument should be a value the caller already treats as failure: -1 from Mix_OpenAudio
// makes TryOpen report an error, 0 from Mix_QuerySpec leaves the device's frequency and channel
// count at 0, and -1 from Mix_PlayChannel makes Start drop the sound. Void functions leave it
// empty.
STRIDE_MIX_FUNCTION(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
             (frequency, format, channels, chunksize), -1)
STRIDE_MIX_FUNCTION(void, Mix_CloseAudio, (void), (), )
STRIDE_MIX_FUNCTION(int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels), (frequency, format, channels), 0)
STRIDE_MIX_FUNCTION(int, Mix_AllocateChannels, (int numchans), (numchans), 0)
STRIDE_MIX_FUNCTION(Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc), nullptr)
STRIDE_MIX_FUNCTION(Mix_Chunk*, Mix_QuickLoad_RAW, (Uint8 * mem, Uint32 len), (mem, len), nullptr)
STRIDE_MIX_FUNCTION(void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), )
STRIDE_MIX_FUNCTION(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops), -1)
STRIDE_MIX_FUNCTION(int, Mix_PlayChannelTimed, (int channel, Mix_Chunk* chunk, int loops, int ticks),
             (channel, chunk, loops, ticks), -1)
STRIDE_MIX_FUNCTION(int, Mix_HaltChannel, (int channel), (channel), 0)
STRIDE_MIX_FUNCTION(void, Mix_Pause, (int channel), (channel), )
STRIDE_MIX_FUNCTION(void, Mix_Resume, (int channel), (channel), )
STRIDE_MIX_FUNCTION(int, Mix_Playing, (int channel), (channel), 0)
STRIDE_MIX_FUNCTION(int, Mix_Paused, (int channel), (channel), 0)
STRIDE_MIX_FUNCTION(Mix_Chunk*, Mix_GetChunk, (int channel), (channel), nullptr)
STRIDE_MIX_FUNCTION(int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
STRIDE_MIX_FUNCTION(int, Mix_SetPanning, (int channel, Uint8 left, Uint8 right), (channel, left, right), 0)
STRIDE_MIX_FUNCTION(int, Mix_UnregisterAllEffects, (int channel), (channel), 0)
