// Material: vertex layout and binding for a drawing pass.
#include "scene/Material.h"

#include "common/Globals.h"
#include "platform/D3D9Types.h"
#include "scene/TextureSet.h"

// Counts the present maps and their second images into a vertex format and stride, and binds the
// Basemap texture when the pass is the material's own.
VertexLayoutInfo Material::VertexLayout() const
{
    int n = 0;
    for (const MaterialMap& map : maps) {
        if (map.present) {
            n += map.hasSecond ? 2 : 1;
        }
    }
    VertexLayoutInfo layout;
    layout.texturePairs = (n >= 1 && n <= 5) ? n : 0;
    layout.vertexFormat =
        D3DFVF_XYZ | D3DFVF_NORMAL | (static_cast<DWORD>(layout.texturePairs) << D3DFVF_TEXCOUNT_SHIFT);
    // The stride keeps all n pairs even where the format declares none: n = 6 gives texturePairs 0
    // and 24 + 48 = 72 bytes.
    layout.stride = 24 + 8 * n;
    return layout;
}

bool Material::BindForPass(int pass) const
{
    if (pass != (blendedPass ? 1 : 0)) {
        return false;
    }
    const MaterialMap& base = Map(MapSlot::Basemap);
    // Without a texture set nothing is bound, but the result is still true.
    if (g_globals.textureSet) {
        g_globals.textureSet->Bind(0, base.present ? base.textureId : 0);
    }
    return true;
}
