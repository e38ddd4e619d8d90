// A host's session as the LV2 state interface sees it: the one property the
// plug-in stores, kept by key and type, handed back when that key is asked for.
#pragma once

#include <lv2/state/state.h>

#include <cstdint>
#include <vector>

struct Lv2Session
{
    std::vector<uint8_t> bytes;
    uint32_t key = 0, type = 0;

    static LV2_State_Status store(LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type,
                                  uint32_t)
    {
        auto* s = static_cast<Lv2Session*>(h);
        s->key = key;
        s->type = type;
        s->bytes.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
        return LV2_STATE_SUCCESS;
    }
    static const void* retrieve(LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        auto* s = static_cast<Lv2Session*>(h);
        if (key != s->key) return nullptr;
        *size = s->bytes.size();
        *type = s->type;
        *flags = LV2_STATE_IS_POD;
        return s->bytes.data();
    }
};
