// Compile-time proof that the layer's Direct3D 9 definitions are the system's: every enumerator, flag and
// result code of platform/D3D9Types.h has the value of the same name in MinGW-w64's <d3d9.h> (D3DX's
// result code that of <d3dx9.h>), and every structure the backend hands to the system as it is has the
// system's size and field offsets, D3DX's vectors and matrix included. Nothing here
// runs; the file compiles or the build stops.
//
// Both sets of names cannot meet in one translation unit (the system defines many of them as macros), so the
// layer's header is read first, inside a namespace of its own and before any system header, and each of its
// values is kept under a prefixed name; the system headers come after, and the checks compare the two.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace layer {
#include "platform/D3DX.h"
} // namespace layer

// X(name) for every value the two must share.
#define AQ_D3D9_SHARED_VALUES(X)                                                                             \
    X(D3DFMT_UNKNOWN)                                                                                        \
    X(D3DFMT_R8G8B8)                                                                                         \
    X(D3DFMT_A8R8G8B8)                                                                                       \
    X(D3DFMT_X8R8G8B8)                                                                                       \
    X(D3DFMT_R5G6B5)                                                                                         \
    X(D3DFMT_X1R5G5B5)                                                                                       \
    X(D3DFMT_A1R5G5B5)                                                                                       \
    X(D3DFMT_A4R4G4B4)                                                                                       \
    X(D3DFMT_R3G3B2)                                                                                         \
    X(D3DFMT_A8)                                                                                             \
    X(D3DFMT_A8R3G3B2)                                                                                       \
    X(D3DFMT_X4R4G4B4)                                                                                       \
    X(D3DFMT_A2B10G10R10)                                                                                    \
    X(D3DFMT_A8B8G8R8)                                                                                       \
    X(D3DFMT_X8B8G8R8)                                                                                       \
    X(D3DFMT_L8)                                                                                             \
    X(D3DFMT_D16_LOCKABLE)                                                                                   \
    X(D3DFMT_D32)                                                                                            \
    X(D3DFMT_D15S1)                                                                                          \
    X(D3DFMT_D24S8)                                                                                          \
    X(D3DFMT_D24X8)                                                                                          \
    X(D3DFMT_D24X4S4)                                                                                        \
    X(D3DFMT_D16)                                                                                            \
    X(D3DFMT_VERTEXDATA)                                                                                     \
    X(D3DFMT_INDEX16)                                                                                        \
    X(D3DFMT_INDEX32)                                                                                        \
    X(D3DDEVTYPE_HAL)                                                                                        \
    X(D3DDEVTYPE_REF)                                                                                        \
    X(D3DDEVTYPE_SW)                                                                                         \
    X(D3DDEVTYPE_NULLREF)                                                                                    \
    X(D3DPOOL_DEFAULT)                                                                                       \
    X(D3DPOOL_MANAGED)                                                                                       \
    X(D3DPOOL_SYSTEMMEM)                                                                                     \
    X(D3DPOOL_SCRATCH)                                                                                       \
    X(D3DRTYPE_SURFACE)                                                                                      \
    X(D3DRTYPE_VOLUME)                                                                                       \
    X(D3DRTYPE_TEXTURE)                                                                                      \
    X(D3DRTYPE_VOLUMETEXTURE)                                                                                \
    X(D3DRTYPE_CUBETEXTURE)                                                                                  \
    X(D3DRTYPE_VERTEXBUFFER)                                                                                 \
    X(D3DRTYPE_INDEXBUFFER)                                                                                  \
    X(D3DMULTISAMPLE_NONE)                                                                                   \
    X(D3DSWAPEFFECT_DISCARD)                                                                                 \
    X(D3DSWAPEFFECT_FLIP)                                                                                    \
    X(D3DSWAPEFFECT_COPY)                                                                                    \
    X(D3DBACKBUFFER_TYPE_MONO)                                                                               \
    X(D3DPT_POINTLIST)                                                                                       \
    X(D3DPT_LINELIST)                                                                                        \
    X(D3DPT_LINESTRIP)                                                                                       \
    X(D3DPT_TRIANGLELIST)                                                                                    \
    X(D3DPT_TRIANGLESTRIP)                                                                                   \
    X(D3DPT_TRIANGLEFAN)                                                                                     \
    X(D3DTS_VIEW)                                                                                            \
    X(D3DTS_PROJECTION)                                                                                      \
    X(D3DTS_TEXTURE0)                                                                                        \
    X(D3DTS_TEXTURE1)                                                                                        \
    X(D3DTS_TEXTURE2)                                                                                        \
    X(D3DTS_TEXTURE3)                                                                                        \
    X(D3DTS_TEXTURE4)                                                                                        \
    X(D3DTS_TEXTURE5)                                                                                        \
    X(D3DTS_TEXTURE6)                                                                                        \
    X(D3DTS_TEXTURE7)                                                                                        \
    X(D3DTS_WORLD)                                                                                           \
    X(D3DRS_ZENABLE)                                                                                         \
    X(D3DRS_FILLMODE)                                                                                        \
    X(D3DRS_SHADEMODE)                                                                                       \
    X(D3DRS_ZWRITEENABLE)                                                                                    \
    X(D3DRS_ALPHATESTENABLE)                                                                                 \
    X(D3DRS_LASTPIXEL)                                                                                       \
    X(D3DRS_SRCBLEND)                                                                                        \
    X(D3DRS_DESTBLEND)                                                                                       \
    X(D3DRS_CULLMODE)                                                                                        \
    X(D3DRS_ZFUNC)                                                                                           \
    X(D3DRS_ALPHAREF)                                                                                        \
    X(D3DRS_ALPHAFUNC)                                                                                       \
    X(D3DRS_DITHERENABLE)                                                                                    \
    X(D3DRS_ALPHABLENDENABLE)                                                                                \
    X(D3DRS_FOGENABLE)                                                                                       \
    X(D3DRS_SPECULARENABLE)                                                                                  \
    X(D3DRS_FOGCOLOR)                                                                                        \
    X(D3DRS_FOGTABLEMODE)                                                                                    \
    X(D3DRS_FOGSTART)                                                                                        \
    X(D3DRS_FOGEND)                                                                                          \
    X(D3DRS_FOGDENSITY)                                                                                      \
    X(D3DRS_RANGEFOGENABLE)                                                                                  \
    X(D3DRS_STENCILENABLE)                                                                                   \
    X(D3DRS_STENCILFAIL)                                                                                     \
    X(D3DRS_STENCILZFAIL)                                                                                    \
    X(D3DRS_STENCILPASS)                                                                                     \
    X(D3DRS_STENCILFUNC)                                                                                     \
    X(D3DRS_STENCILREF)                                                                                      \
    X(D3DRS_STENCILMASK)                                                                                     \
    X(D3DRS_STENCILWRITEMASK)                                                                                \
    X(D3DRS_TEXTUREFACTOR)                                                                                   \
    X(D3DRS_WRAP0)                                                                                           \
    X(D3DRS_CLIPPING)                                                                                        \
    X(D3DRS_LIGHTING)                                                                                        \
    X(D3DRS_AMBIENT)                                                                                         \
    X(D3DRS_FOGVERTEXMODE)                                                                                   \
    X(D3DRS_COLORVERTEX)                                                                                     \
    X(D3DRS_LOCALVIEWER)                                                                                     \
    X(D3DRS_NORMALIZENORMALS)                                                                                \
    X(D3DRS_DIFFUSEMATERIALSOURCE)                                                                           \
    X(D3DRS_SPECULARMATERIALSOURCE)                                                                          \
    X(D3DRS_AMBIENTMATERIALSOURCE)                                                                           \
    X(D3DRS_EMISSIVEMATERIALSOURCE)                                                                          \
    X(D3DRS_VERTEXBLEND)                                                                                     \
    X(D3DRS_CLIPPLANEENABLE)                                                                                 \
    X(D3DRS_POINTSIZE)                                                                                       \
    X(D3DRS_POINTSIZE_MIN)                                                                                   \
    X(D3DRS_POINTSPRITEENABLE)                                                                               \
    X(D3DRS_POINTSCALEENABLE)                                                                                \
    X(D3DRS_POINTSCALE_A)                                                                                    \
    X(D3DRS_POINTSCALE_B)                                                                                    \
    X(D3DRS_POINTSCALE_C)                                                                                    \
    X(D3DRS_MULTISAMPLEANTIALIAS)                                                                            \
    X(D3DRS_MULTISAMPLEMASK)                                                                                 \
    X(D3DRS_POINTSIZE_MAX)                                                                                   \
    X(D3DRS_INDEXEDVERTEXBLENDENABLE)                                                                        \
    X(D3DRS_COLORWRITEENABLE)                                                                                \
    X(D3DRS_TWEENFACTOR)                                                                                     \
    X(D3DRS_BLENDOP)                                                                                         \
    X(D3DRS_SCISSORTESTENABLE)                                                                               \
    X(D3DZB_FALSE)                                                                                           \
    X(D3DZB_TRUE)                                                                                            \
    X(D3DZB_USEW)                                                                                            \
    X(D3DFILL_POINT)                                                                                         \
    X(D3DFILL_WIREFRAME)                                                                                     \
    X(D3DFILL_SOLID)                                                                                         \
    X(D3DSHADE_FLAT)                                                                                         \
    X(D3DSHADE_GOURAUD)                                                                                      \
    X(D3DSHADE_PHONG)                                                                                        \
    X(D3DCULL_NONE)                                                                                          \
    X(D3DCULL_CW)                                                                                            \
    X(D3DCULL_CCW)                                                                                           \
    X(D3DFOG_NONE)                                                                                           \
    X(D3DFOG_EXP)                                                                                            \
    X(D3DFOG_EXP2)                                                                                           \
    X(D3DFOG_LINEAR)                                                                                         \
    X(D3DBLEND_ZERO)                                                                                         \
    X(D3DBLEND_ONE)                                                                                          \
    X(D3DBLEND_SRCCOLOR)                                                                                     \
    X(D3DBLEND_INVSRCCOLOR)                                                                                  \
    X(D3DBLEND_SRCALPHA)                                                                                     \
    X(D3DBLEND_INVSRCALPHA)                                                                                  \
    X(D3DBLEND_DESTALPHA)                                                                                    \
    X(D3DBLEND_INVDESTALPHA)                                                                                 \
    X(D3DBLEND_DESTCOLOR)                                                                                    \
    X(D3DBLEND_INVDESTCOLOR)                                                                                 \
    X(D3DBLEND_SRCALPHASAT)                                                                                  \
    X(D3DBLENDOP_ADD)                                                                                        \
    X(D3DBLENDOP_SUBTRACT)                                                                                   \
    X(D3DBLENDOP_REVSUBTRACT)                                                                                \
    X(D3DBLENDOP_MIN)                                                                                        \
    X(D3DBLENDOP_MAX)                                                                                        \
    X(D3DCMP_NEVER)                                                                                          \
    X(D3DCMP_LESS)                                                                                           \
    X(D3DCMP_EQUAL)                                                                                          \
    X(D3DCMP_LESSEQUAL)                                                                                      \
    X(D3DCMP_GREATER)                                                                                        \
    X(D3DCMP_NOTEQUAL)                                                                                       \
    X(D3DCMP_GREATEREQUAL)                                                                                   \
    X(D3DCMP_ALWAYS)                                                                                         \
    X(D3DSTENCILOP_KEEP)                                                                                     \
    X(D3DSTENCILOP_ZERO)                                                                                     \
    X(D3DSTENCILOP_REPLACE)                                                                                  \
    X(D3DSTENCILOP_INCRSAT)                                                                                  \
    X(D3DSTENCILOP_DECRSAT)                                                                                  \
    X(D3DSTENCILOP_INVERT)                                                                                   \
    X(D3DSTENCILOP_INCR)                                                                                     \
    X(D3DSTENCILOP_DECR)                                                                                     \
    X(D3DMCS_MATERIAL)                                                                                       \
    X(D3DMCS_COLOR1)                                                                                         \
    X(D3DMCS_COLOR2)                                                                                         \
    X(D3DVBF_DISABLE)                                                                                        \
    X(D3DVBF_1WEIGHTS)                                                                                       \
    X(D3DVBF_2WEIGHTS)                                                                                       \
    X(D3DVBF_3WEIGHTS)                                                                                       \
    X(D3DVBF_TWEENING)                                                                                       \
    X(D3DVBF_0WEIGHTS)                                                                                       \
    X(D3DTSS_COLOROP)                                                                                        \
    X(D3DTSS_COLORARG1)                                                                                      \
    X(D3DTSS_COLORARG2)                                                                                      \
    X(D3DTSS_ALPHAOP)                                                                                        \
    X(D3DTSS_ALPHAARG1)                                                                                      \
    X(D3DTSS_ALPHAARG2)                                                                                      \
    X(D3DTSS_BUMPENVMAT00)                                                                                   \
    X(D3DTSS_BUMPENVMAT01)                                                                                   \
    X(D3DTSS_BUMPENVMAT10)                                                                                   \
    X(D3DTSS_BUMPENVMAT11)                                                                                   \
    X(D3DTSS_TEXCOORDINDEX)                                                                                  \
    X(D3DTSS_BUMPENVLSCALE)                                                                                  \
    X(D3DTSS_BUMPENVLOFFSET)                                                                                 \
    X(D3DTSS_TEXTURETRANSFORMFLAGS)                                                                          \
    X(D3DTSS_COLORARG0)                                                                                      \
    X(D3DTSS_ALPHAARG0)                                                                                      \
    X(D3DTSS_RESULTARG)                                                                                      \
    X(D3DTSS_CONSTANT)                                                                                       \
    X(D3DTOP_DISABLE)                                                                                        \
    X(D3DTOP_SELECTARG1)                                                                                     \
    X(D3DTOP_SELECTARG2)                                                                                     \
    X(D3DTOP_MODULATE)                                                                                       \
    X(D3DTOP_MODULATE2X)                                                                                     \
    X(D3DTOP_MODULATE4X)                                                                                     \
    X(D3DTOP_ADD)                                                                                            \
    X(D3DTOP_ADDSIGNED)                                                                                      \
    X(D3DTOP_ADDSIGNED2X)                                                                                    \
    X(D3DTOP_SUBTRACT)                                                                                       \
    X(D3DTOP_ADDSMOOTH)                                                                                      \
    X(D3DTOP_BLENDDIFFUSEALPHA)                                                                              \
    X(D3DTOP_BLENDTEXTUREALPHA)                                                                              \
    X(D3DTOP_BLENDFACTORALPHA)                                                                               \
    X(D3DTOP_BLENDTEXTUREALPHAPM)                                                                            \
    X(D3DTOP_BLENDCURRENTALPHA)                                                                              \
    X(D3DTOP_PREMODULATE)                                                                                    \
    X(D3DTOP_MODULATEALPHA_ADDCOLOR)                                                                         \
    X(D3DTOP_MODULATECOLOR_ADDALPHA)                                                                         \
    X(D3DTOP_MODULATEINVALPHA_ADDCOLOR)                                                                      \
    X(D3DTOP_MODULATEINVCOLOR_ADDALPHA)                                                                      \
    X(D3DTOP_BUMPENVMAP)                                                                                     \
    X(D3DTOP_BUMPENVMAPLUMINANCE)                                                                            \
    X(D3DTOP_DOTPRODUCT3)                                                                                    \
    X(D3DTOP_MULTIPLYADD)                                                                                    \
    X(D3DTOP_LERP)                                                                                           \
    X(D3DTTFF_DISABLE)                                                                                       \
    X(D3DTTFF_COUNT1)                                                                                        \
    X(D3DTTFF_COUNT2)                                                                                        \
    X(D3DTTFF_COUNT3)                                                                                        \
    X(D3DTTFF_COUNT4)                                                                                        \
    X(D3DTTFF_PROJECTED)                                                                                     \
    X(D3DSAMP_ADDRESSU)                                                                                      \
    X(D3DSAMP_ADDRESSV)                                                                                      \
    X(D3DSAMP_ADDRESSW)                                                                                      \
    X(D3DSAMP_BORDERCOLOR)                                                                                   \
    X(D3DSAMP_MAGFILTER)                                                                                     \
    X(D3DSAMP_MINFILTER)                                                                                     \
    X(D3DSAMP_MIPFILTER)                                                                                     \
    X(D3DSAMP_MIPMAPLODBIAS)                                                                                 \
    X(D3DSAMP_MAXMIPLEVEL)                                                                                   \
    X(D3DSAMP_MAXANISOTROPY)                                                                                 \
    X(D3DTEXF_NONE)                                                                                          \
    X(D3DTEXF_POINT)                                                                                         \
    X(D3DTEXF_LINEAR)                                                                                        \
    X(D3DTEXF_ANISOTROPIC)                                                                                   \
    X(D3DTADDRESS_WRAP)                                                                                      \
    X(D3DTADDRESS_MIRROR)                                                                                    \
    X(D3DTADDRESS_CLAMP)                                                                                     \
    X(D3DTADDRESS_BORDER)                                                                                    \
    X(D3DTADDRESS_MIRRORONCE)                                                                                \
    X(D3DSBT_ALL)                                                                                            \
    X(D3DSBT_PIXELSTATE)                                                                                     \
    X(D3DSBT_VERTEXSTATE)                                                                                    \
    X(D3DLIGHT_POINT)                                                                                        \
    X(D3DLIGHT_SPOT)                                                                                         \
    X(D3DLIGHT_DIRECTIONAL)                                                                                  \
    X(D3D_OK)                                                                                                \
    X(D3DERR_WRONGTEXTUREFORMAT)                                                                             \
    X(D3DERR_UNSUPPORTEDCOLOROPERATION)                                                                      \
    X(D3DERR_UNSUPPORTEDCOLORARG)                                                                            \
    X(D3DERR_UNSUPPORTEDALPHAOPERATION)                                                                      \
    X(D3DERR_UNSUPPORTEDALPHAARG)                                                                            \
    X(D3DERR_DRIVERINTERNALERROR)                                                                            \
    X(D3DERR_NOTFOUND)                                                                                       \
    X(D3DERR_MOREDATA)                                                                                       \
    X(D3DERR_DEVICELOST)                                                                                     \
    X(D3DERR_DEVICENOTRESET)                                                                                 \
    X(D3DERR_NOTAVAILABLE)                                                                                   \
    X(D3DERR_OUTOFVIDEOMEMORY)                                                                               \
    X(D3DERR_INVALIDDEVICE)                                                                                  \
    X(D3DERR_INVALIDCALL)                                                                                    \
    X(D3DERR_WASSTILLDRAWING)                                                                                \
    X(D3D_SDK_VERSION)                                                                                       \
    X(D3DADAPTER_DEFAULT)                                                                                    \
    X(MAX_DEVICE_IDENTIFIER_STRING)                                                                          \
    X(D3DTSS_TCI_PASSTHRU)                                                                                   \
    X(D3DTSS_TCI_CAMERASPACENORMAL)                                                                          \
    X(D3DTSS_TCI_CAMERASPACEPOSITION)                                                                        \
    X(D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR)                                                                \
    X(D3DTSS_TCI_SPHEREMAP)                                                                                  \
    X(D3DTA_SELECTMASK)                                                                                      \
    X(D3DTA_DIFFUSE)                                                                                         \
    X(D3DTA_CURRENT)                                                                                         \
    X(D3DTA_TEXTURE)                                                                                         \
    X(D3DTA_TFACTOR)                                                                                         \
    X(D3DTA_SPECULAR)                                                                                        \
    X(D3DTA_TEMP)                                                                                            \
    X(D3DTA_CONSTANT)                                                                                        \
    X(D3DTA_COMPLEMENT)                                                                                      \
    X(D3DTA_ALPHAREPLICATE)                                                                                  \
    X(D3DFVF_XYZ)                                                                                            \
    X(D3DFVF_XYZRHW)                                                                                         \
    X(D3DFVF_XYZB1)                                                                                          \
    X(D3DFVF_XYZB2)                                                                                          \
    X(D3DFVF_XYZB3)                                                                                          \
    X(D3DFVF_XYZB4)                                                                                          \
    X(D3DFVF_XYZB5)                                                                                          \
    X(D3DFVF_XYZW)                                                                                           \
    X(D3DFVF_POSITION_MASK)                                                                                  \
    X(D3DFVF_NORMAL)                                                                                         \
    X(D3DFVF_PSIZE)                                                                                          \
    X(D3DFVF_DIFFUSE)                                                                                        \
    X(D3DFVF_SPECULAR)                                                                                       \
    X(D3DFVF_TEXCOUNT_MASK)                                                                                  \
    X(D3DFVF_TEXCOUNT_SHIFT)                                                                                 \
    X(D3DFVF_TEX0)                                                                                           \
    X(D3DFVF_TEX1)                                                                                           \
    X(D3DFVF_TEX2)                                                                                           \
    X(D3DFVF_TEX3)                                                                                           \
    X(D3DFVF_TEX4)                                                                                           \
    X(D3DFVF_TEX5)                                                                                           \
    X(D3DFVF_TEX6)                                                                                           \
    X(D3DFVF_TEX7)                                                                                           \
    X(D3DFVF_TEX8)                                                                                           \
    X(D3DFVF_TEXTUREFORMAT1)                                                                                 \
    X(D3DFVF_TEXTUREFORMAT2)                                                                                 \
    X(D3DFVF_TEXTUREFORMAT3)                                                                                 \
    X(D3DFVF_TEXTUREFORMAT4)                                                                                 \
    X(D3DUSAGE_RENDERTARGET)                                                                                 \
    X(D3DUSAGE_DEPTHSTENCIL)                                                                                 \
    X(D3DUSAGE_WRITEONLY)                                                                                    \
    X(D3DUSAGE_SOFTWAREPROCESSING)                                                                           \
    X(D3DUSAGE_DONOTCLIP)                                                                                    \
    X(D3DUSAGE_POINTS)                                                                                       \
    X(D3DUSAGE_DYNAMIC)                                                                                      \
    X(D3DUSAGE_AUTOGENMIPMAP)                                                                                \
    X(D3DUSAGE_QUERY_FILTER)                                                                                 \
    X(D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING)                                                               \
    X(D3DLOCK_READONLY)                                                                                      \
    X(D3DLOCK_NOSYSLOCK)                                                                                     \
    X(D3DLOCK_NOOVERWRITE)                                                                                   \
    X(D3DLOCK_DISCARD)                                                                                       \
    X(D3DCLEAR_TARGET)                                                                                       \
    X(D3DCLEAR_ZBUFFER)                                                                                      \
    X(D3DCLEAR_STENCIL)                                                                                      \
    X(D3DCREATE_FPU_PRESERVE)                                                                                \
    X(D3DCREATE_MULTITHREADED)                                                                               \
    X(D3DCREATE_PUREDEVICE)                                                                                  \
    X(D3DCREATE_SOFTWARE_VERTEXPROCESSING)                                                                   \
    X(D3DCREATE_HARDWARE_VERTEXPROCESSING)                                                                   \
    X(D3DCREATE_MIXED_VERTEXPROCESSING)                                                                      \
    X(D3DPRESENT_INTERVAL_DEFAULT)                                                                           \
    X(D3DPRESENT_INTERVAL_ONE)                                                                               \
    X(D3DPRESENT_INTERVAL_TWO)                                                                               \
    X(D3DPRESENT_INTERVAL_THREE)                                                                             \
    X(D3DPRESENT_INTERVAL_FOUR)                                                                              \
    X(D3DPRESENT_INTERVAL_IMMEDIATE)                                                                         \
    X(D3DDEVCAPS_EXECUTESYSTEMMEMORY)                                                                        \
    X(D3DDEVCAPS_TLVERTEXSYSTEMMEMORY)                                                                       \
    X(D3DDEVCAPS_TEXTURESYSTEMMEMORY)                                                                        \
    X(D3DDEVCAPS_TEXTUREVIDEOMEMORY)                                                                         \
    X(D3DDEVCAPS_DRAWPRIMTLVERTEX)                                                                           \
    X(D3DDEVCAPS_CANRENDERAFTERFLIP)                                                                         \
    X(D3DDEVCAPS_DRAWPRIMITIVES2)                                                                            \
    X(D3DDEVCAPS_DRAWPRIMITIVES2EX)                                                                          \
    X(D3DDEVCAPS_HWTRANSFORMANDLIGHT)                                                                        \
    X(D3DDEVCAPS_HWRASTERIZATION)                                                                            \
    X(D3DDEVCAPS_PUREDEVICE)                                                                                 \
    X(D3DPTEXTURECAPS_PERSPECTIVE)                                                                           \
    X(D3DPTEXTURECAPS_ALPHA)                                                                                 \
    X(D3DPTEXTURECAPS_PROJECTED)                                                                             \
    X(D3DPTEXTURECAPS_MIPMAP)                                                                                \
    X(D3DPRASTERCAPS_ZTEST)                                                                                  \
    X(D3DPRASTERCAPS_MIPMAPLODBIAS)                                                                          \
    X(D3DPMISCCAPS_CULLNONE)                                                                                 \
    X(D3DPMISCCAPS_CULLCW)                                                                                   \
    X(D3DPMISCCAPS_CULLCCW)                                                                                  \
    X(D3DPMISCCAPS_COLORWRITEENABLE)                                                                         \
    X(D3DPMISCCAPS_BLENDOP)                                                                                  \
    X(D3DFVFCAPS_TEXCOORDCOUNTMASK)

// Stores the layer's value of one name in a constant of its own: for D3DFMT_L8 it declares
// layer_D3DFMT_L8 from layer::D3DFMT_L8. It has to be used while only the layer's header is read.
// Once <d3d9.h> is in, a name such as D3DCLEAR_TARGET is a macro, and layer::D3DCLEAR_TARGET would
// become a number after the qualifier and not compile. The type long long holds signed and
// unsigned 32-bit values exactly: 0x80000000 stays 2147483648 when unsigned and becomes
// -2147483648 when signed, so a difference in signedness shows up as a difference in value.
#define AQ_KEEP_LAYER_VALUE(name) constexpr long long layer_##name = static_cast<long long>(layer::name);
// Expands the list for the first time, giving one constexpr declaration per entry. No semicolon
// follows the call, since the macro's replacement already ends in one. A name that the layer's
// header lacks stops the build here, because layer::name is not found, and a name entered twice in
// the list stops it too, because the same constant would be defined again. The constants outlive
// the macro, which is undefined right after, and they are what the second expansion of the list
// reads once the plain names belong to the system headers.
AQ_D3D9_SHARED_VALUES(AQ_KEEP_LAYER_VALUE)
#undef AQ_KEEP_LAYER_VALUE

// The function-like definitions, kept at a few arguments each.
constexpr layer::DWORD kLayerArgb = layer::D3DCOLOR_ARGB(0x12, 0x34, 0x56, 0x78);
// The three-argument form has no alpha and fills the top byte with 0xFF, so these arguments give
// 0xFF9ABCDE. The three channel bytes differ from each other and from 0xFF, so a wrong order
// changes the result: with red and blue exchanged it would be 0xFFDEBC9A. The value is worked out
// here because D3DCOLOR_XRGB is a macro in the system headers, and the same expression written
// below them would paste the system's formula after layer:: instead of calling the layer's
// definition.
constexpr layer::DWORD kLayerXrgb = layer::D3DCOLOR_XRGB(0x9A, 0xBC, 0xDE);
// Alpha comes last in this argument list but belongs in the highest byte of the colour, so the
// expected value is 0x44112233 and not 0x11223344. That reordering is the one thing this form does
// beyond D3DCOLOR_ARGB, and four different bytes make it visible; with equal arguments such as
// 0xFF four times, any order would give the same number. The matching assertion further down
// repeats these four arguments, so a change to one of them has to be made in both places or the
// build stops for a reason that has nothing to do with the layer.
constexpr layer::DWORD kLayerRgba = layer::D3DCOLOR_RGBA(0x11, 0x22, 0x33, 0x44);
// World matrices are numbered from 256 up, so index 3 gives 256 + 3 = 259. The list already
// compares D3DTS_WORLD, which is the same numbering at index 0; a nonzero index is needed to show
// that the argument is really added and not ignored. The result is kept as a DWORD, so the layer's
// definition has to yield something that converts to an unsigned 32-bit integer without a cast.
// The system's version yields an enumeration value, which is why only the assertion for it further
// down casts the other side.
constexpr layer::DWORD kLayerWorld3 = layer::D3DTS_WORLDMATRIX(3);
// A vertex format keeps two bits per texture coordinate set, starting at bit 16, that tell how
// many floats the set has. The code for one float is 3, and set 1 has its bits at 16 + 2 * 1 = 18,
// so the value is 3 << 18 = 0xC0000. The code is not the number of floats, which makes this form
// easy to get wrong: writing the count itself would give 1 << 18 = 0x40000, the pattern that means
// three floats for that set.
constexpr layer::DWORD kLayerSize1 = layer::D3DFVF_TEXCOORDSIZE1(1);
// Three floats have the code 1, and set 0 starts at bit 16, so the value is 1 << 16 = 0x10000.
// Index 0 takes the step between sets out of the sum, so this constant depends on the base shift
// and the code alone; if it is right while the ones for sets 1 and 2 are wrong, the step is at
// fault. Two floats have the code 0, which means that a format with no size bits at all describes
// two floats for each of its sets.
constexpr layer::DWORD kLayerSize3 = layer::D3DFVF_TEXCOORDSIZE3(0);
// Four floats have the code 2, and set 2 has its bits at 16 + 2 * 2 = 20, so the value is 2 << 20
// = 0x200000. With sets 0 and 1 above, the three constants cover the shifts 16, 18 and 20, and
// their bits do not overlap. A vertex format could join them with a bitwise or: 0x10000 | 0xC0000
// | 0x200000 = 0x2D0000 describes three, one and four floats for sets 0, 1 and 2. The highest set,
// number 7, would use bits 30 and 31, so an index above 7 has no place in the 32-bit format.
constexpr layer::DWORD kLayerSize4 = layer::D3DFVF_TEXCOORDSIZE4(2);
// A Direct3D result code is put together from the failure bit at 31, the facility 0x876 from bit
// 16 up and the code in the low 16 bits. 2156 is 0x86C, so the result is 0x8876086C. As a signed
// 32-bit HRESULT that is -2005530516, and long long keeps the minus sign. The colours and vertex
// format bits above are unsigned and fit a DWORD, but storing this one in a DWORD would turn it
// into 2289436780 and hide whether the layer's result is signed.
constexpr long long kLayerSdkResult = layer::MAKE_D3DHRESULT(2156);
// Unlike its neighbours this is a plain name without arguments. It is kept apart from the shared
// list and has its own assertion, the last one of this group further down. D3DX builds the code in
// the same way as Direct3D does, with the failure bit and the facility 0x876: 2905 is 0xB59, which
// gives 0x88760B59, or -2005529767 as a signed 32-bit number. The wide signed type serves the same
// purpose as for the result above, since the value has to stay negative for FAILED to recognise
// it.
constexpr long long kLayerInvalidData = layer::D3DXERR_INVALIDDATA;

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <d3d9.h>
#include <d3dx9.h>

// The name is used in three ways, and the preprocessor treats them differently. Next to ## and #
// the argument is taken as written, so layer_##name still finds the stored constant and #name
// still prints the readable name, even where the system defines the name as a macro. Inside the
// static_cast it is expanded, which yields the system's value. For D3DCLEAR_TARGET that compares
// layer_D3DCLEAR_TARGET with the number from <d3d9.h>. Passing the name through one more macro
// level first would expand it too early, and the constant would no longer be found.
#define AQ_CHECK_SAME_VALUE(name)                                                                            \
    static_assert(layer_##name == static_cast<long long>(name),                                              \
                  "layer value differs from the system's: " #name);
// Expands the same list for the second time, now with the system's headers in effect, so one entry
// in the list yields both the stored constant and its assertion and the two cannot drift apart.
// Each name has an assertion of its own, and a failing one prints that name in its message. An
// entry that the system headers do not define fails as an unknown identifier instead. A new shared
// value therefore needs one added line in the list and nothing here, provided that both sides
// spell the name alike.
AQ_D3D9_SHARED_VALUES(AQ_CHECK_SAME_VALUE)
#undef AQ_CHECK_SAME_VALUE

static_assert(kLayerArgb == D3DCOLOR_ARGB(0x12, 0x34, 0x56, 0x78));
// D3DCOLOR_XRGB now means the system's macro, so the same call with the same arguments supplies
// the other side of the comparison. Both sides are unsigned 32-bit numbers and need no cast. A
// layer definition that left the alpha byte at zero would have stored 0x009ABCDE and fail against
// 0xFF9ABCDE; in a program such a colour would be fully transparent wherever alpha is used for
// blending or tested, although its red, green and blue are right.
static_assert(kLayerXrgb == D3DCOLOR_XRGB(0x9A, 0xBC, 0xDE));
// The system's macro puts 0x11 in bits 16 to 23 as red, 0x22 in bits 8 to 15 as green, 0x33 in
// bits 0 to 7 as blue and 0x44 in bits 24 to 31 as alpha. The stored number shows which mistake
// was made if this fails: 0x11223344 means that the arguments were packed in the order in which
// they are written, and 0x44332211 means that red and blue changed places. The comparison covers
// the whole number at once, so no channel needs an assertion of its own.
static_assert(kLayerRgba == D3DCOLOR_RGBA(0x11, 0x22, 0x33, 0x44));
// The system's macro casts its sum to the enumeration D3DTRANSFORMSTATETYPE, so it is turned back
// into a DWORD here and both sides are compared as the same unsigned type, 259 against 259. The
// cast does not hide a difference, because the number is small and positive and comes through
// unchanged. If the layer counted from another base, or dropped the index and returned 256, a call
// that sets world matrix 3 would reach a different transform in the system's device without any
// error at run time.
static_assert(kLayerWorld3 == static_cast<DWORD>(D3DTS_WORLDMATRIX(3)));
// Expects 0xC0000 on both sides. The index 1 is what makes the step between two sets visible: a
// definition that moved by one bit per set instead of two would have stored 3 << 17 = 0x60000, and
// one that ignored the index would have stored 3 << 16 = 0x30000. The code 3 itself is also
// compared in the shared list under D3DFVF_TEXTUREFORMAT1, so if that entry holds and this line
// fails, the shift is the place to look.
static_assert(kLayerSize1 == D3DFVF_TEXCOORDSIZE1(1));
// Expects 0x10000 on both sides, the lowest of the size bits. A wrong base shift shows here
// without any influence from the index: starting at bit 15 would give 0x8000, and starting at bit
// 17 would give 0x20000, which reads as four floats for set 0. The size bits decide how far apart
// the vertices lie, since one float more or less in a set moves everything after it by 4 bytes, so
// a wrong value would make the device read shifted vertex data and not report an error.
static_assert(kLayerSize3 == D3DFVF_TEXCOORDSIZE3(0));
// Expects 0x200000 on both sides. At index 2 a step of one bit instead of two gives 2 << 18 =
// 0x80000, clearly apart from the right value, and a step of two bits from the right base is
// confirmed a second time after set 1. This also rules out a shift that happens to be right for
// the first two sets only, such as one that grows with the square of the index plus one: 16, 18
// and 22 would pass for sets 0 and 1 and fail here with 2 << 22 = 0x800000.
static_assert(kLayerSize4 == D3DFVF_TEXCOORDSIZE4(2));
// The system's result is an HRESULT, a signed 32-bit type, and the cast widens it with its sign to
// -2005530516. It spells out the conversion that a comparison with a long long makes in any case.
// A layer definition that returned an unsigned type would have stored 2289436780 and fail here,
// although its 32 bits are the same. The individual error codes are compared through the shared
// list; this line covers the definition that builds a result from a bare number.
static_assert(kLayerSdkResult == static_cast<long long>(MAKE_D3DHRESULT(2156)));
// The system's side of this value comes from <d3dx9.h>, the header that also supplies the D3DX
// vectors and matrix checked at the end. The cast makes a plain integer of it, whatever type that
// header gives the name, and keeps it negative. Code that compares a D3DX result with this
// constant relies on the equality: with another number the comparison would be false for the
// system's result, and the case would be handled as some other failure.
static_assert(kLayerInvalidData == static_cast<long long>(D3DXERR_INVALIDDATA));

// The layer's integer types have the system's sizes and signedness, so values cross unchanged.
static_assert(sizeof(layer::DWORD) == sizeof(DWORD) && sizeof(layer::LONG) == sizeof(LONG));
// HRESULT is 4 bytes on Windows, and its sign bit is the failure bit. In an 8-byte type the
// pattern 0x8876086C would be the positive number 2289436780 and count as a success, so the width
// matters as much as the sign. BOOL is an int in the system, also 4 bytes; a C++ bool of 1 byte
// would fail here, and where it stood in a structure it could move or shrink the fields. Sizes say
// nothing about signedness, which is why another assertion follows for that.
static_assert(sizeof(layer::HRESULT) == sizeof(HRESULT) && sizeof(layer::BOOL) == sizeof(BOOL));
// Converting -1 shows the sign of a type without naming it. In an unsigned 32-bit type it wraps
// round to 4294967295, which is above zero, and in a signed one it stays -1. DWORD has to be
// unsigned so that flags and colours with the top bit set, such as 0xFF9ABCDE, do not turn
// negative when compared or widened. HRESULT has to be signed because SUCCEEDED tests for a value
// of zero or more: with an unsigned type that test would hold for each result, failures included.
static_assert(static_cast<layer::DWORD>(-1) > 0 && static_cast<layer::HRESULT>(-1) < 0);
// Window and monitor handles are pointers in the system, 8 bytes in a 64-bit build and 4 in a
// 32-bit one. The layer's own types need not be the same types, so code that passes a handle
// across may have to cast it, and equal sizes are what lets the cast keep each bit. A handle
// declared as a 32-bit integer would pass in a 32-bit build and fail in a 64-bit one. The size
// alone is compared here, so this does not show that a handle value means the same window or
// monitor on both sides.
static_assert(sizeof(layer::HWND) == sizeof(HWND) && sizeof(layer::HMONITOR) == sizeof(HMONITOR));

// Structures that travel to the system as they are: the same size, and each field at the same offset with the
// same size.
#define AQ_CHECK_FIELD(type, field)                                                                          \
    static_assert(offsetof(layer::type, field) == offsetof(type, field) &&                                   \
                      sizeof(layer::type::field) == sizeof(type::field),                                     \
                  #type "::" #field " differs from the system's");
// Catches what the field checks cannot see: an extra member or padding after the last field leaves
// the offsets alone but changes the size, and with it the distance between the elements of an
// array. A vector with a fourth float behind z would pass for x, y and z and fail here with 16
// bytes against 12. D3DPRESENT_PARAMETERS, D3DLOCKED_RECT and D3DADAPTER_IDENTIFIER9 are left out
// of this check and have only field sizes compared, so a pointer to one of the layer's must not be
// handed to the system as if it were the system's own.
#define AQ_CHECK_SIZE(type)                                                                                  \
    static_assert(sizeof(layer::type) == sizeof(type), #type " differs from the system's");

// The groups below go type by type, the size first and then the fields. Here three floats lie at
// 0, 4 and 8, 12 bytes in all. D3DMATRIX is checked at chosen elements: _14 at 12 and _41 at 48
// show that rows are stored one after the other, since storage by columns would exchange the two,
// and m at 0 with 64 bytes shows that the array covers the named elements. D3DLIGHT9 is the
// longest run, from Type at 0 to Phi at 100, so one field too many near the top would move all
// that follow.
AQ_CHECK_SIZE(D3DVECTOR)
AQ_CHECK_FIELD(D3DVECTOR, x)
AQ_CHECK_FIELD(D3DVECTOR, y)
AQ_CHECK_FIELD(D3DVECTOR, z)

AQ_CHECK_SIZE(D3DCOLORVALUE)
AQ_CHECK_FIELD(D3DCOLORVALUE, r)
AQ_CHECK_FIELD(D3DCOLORVALUE, g)
AQ_CHECK_FIELD(D3DCOLORVALUE, b)
AQ_CHECK_FIELD(D3DCOLORVALUE, a)

AQ_CHECK_SIZE(D3DMATRIX)
AQ_CHECK_FIELD(D3DMATRIX, _11)
AQ_CHECK_FIELD(D3DMATRIX, _14)
AQ_CHECK_FIELD(D3DMATRIX, _21)
AQ_CHECK_FIELD(D3DMATRIX, _41)
AQ_CHECK_FIELD(D3DMATRIX, _43)
AQ_CHECK_FIELD(D3DMATRIX, _44)
AQ_CHECK_FIELD(D3DMATRIX, m)

AQ_CHECK_SIZE(D3DMATERIAL9)
AQ_CHECK_FIELD(D3DMATERIAL9, Diffuse)
AQ_CHECK_FIELD(D3DMATERIAL9, Ambient)
AQ_CHECK_FIELD(D3DMATERIAL9, Specular)
AQ_CHECK_FIELD(D3DMATERIAL9, Emissive)
AQ_CHECK_FIELD(D3DMATERIAL9, Power)

AQ_CHECK_SIZE(D3DLIGHT9)
AQ_CHECK_FIELD(D3DLIGHT9, Type)
AQ_CHECK_FIELD(D3DLIGHT9, Diffuse)
AQ_CHECK_FIELD(D3DLIGHT9, Specular)
AQ_CHECK_FIELD(D3DLIGHT9, Ambient)
AQ_CHECK_FIELD(D3DLIGHT9, Position)
AQ_CHECK_FIELD(D3DLIGHT9, Direction)
AQ_CHECK_FIELD(D3DLIGHT9, Range)
AQ_CHECK_FIELD(D3DLIGHT9, Falloff)
AQ_CHECK_FIELD(D3DLIGHT9, Attenuation0)
AQ_CHECK_FIELD(D3DLIGHT9, Attenuation1)
AQ_CHECK_FIELD(D3DLIGHT9, Attenuation2)
AQ_CHECK_FIELD(D3DLIGHT9, Theta)
AQ_CHECK_FIELD(D3DLIGHT9, Phi)

AQ_CHECK_SIZE(D3DVIEWPORT9)
AQ_CHECK_FIELD(D3DVIEWPORT9, X)
AQ_CHECK_FIELD(D3DVIEWPORT9, Y)
AQ_CHECK_FIELD(D3DVIEWPORT9, Width)
AQ_CHECK_FIELD(D3DVIEWPORT9, Height)
AQ_CHECK_FIELD(D3DVIEWPORT9, MinZ)
AQ_CHECK_FIELD(D3DVIEWPORT9, MaxZ)

AQ_CHECK_SIZE(D3DRECT)
AQ_CHECK_FIELD(D3DRECT, x1)
AQ_CHECK_FIELD(D3DRECT, y1)
AQ_CHECK_FIELD(D3DRECT, x2)
AQ_CHECK_FIELD(D3DRECT, y2)

AQ_CHECK_SIZE(RECT)
AQ_CHECK_FIELD(RECT, left)
AQ_CHECK_FIELD(RECT, top)
AQ_CHECK_FIELD(RECT, right)
AQ_CHECK_FIELD(RECT, bottom)

AQ_CHECK_SIZE(D3DDISPLAYMODE)
AQ_CHECK_FIELD(D3DDISPLAYMODE, Width)
AQ_CHECK_FIELD(D3DDISPLAYMODE, Height)
AQ_CHECK_FIELD(D3DDISPLAYMODE, RefreshRate)
AQ_CHECK_FIELD(D3DDISPLAYMODE, Format)

AQ_CHECK_SIZE(D3DSURFACE_DESC)
AQ_CHECK_FIELD(D3DSURFACE_DESC, Format)
AQ_CHECK_FIELD(D3DSURFACE_DESC, Type)
AQ_CHECK_FIELD(D3DSURFACE_DESC, Usage)
AQ_CHECK_FIELD(D3DSURFACE_DESC, Pool)
AQ_CHECK_FIELD(D3DSURFACE_DESC, MultiSampleType)
AQ_CHECK_FIELD(D3DSURFACE_DESC, MultiSampleQuality)
AQ_CHECK_FIELD(D3DSURFACE_DESC, Width)
AQ_CHECK_FIELD(D3DSURFACE_DESC, Height)

AQ_CHECK_SIZE(D3DVERTEXBUFFER_DESC)
AQ_CHECK_FIELD(D3DVERTEXBUFFER_DESC, Format)
AQ_CHECK_FIELD(D3DVERTEXBUFFER_DESC, Type)
AQ_CHECK_FIELD(D3DVERTEXBUFFER_DESC, Usage)
AQ_CHECK_FIELD(D3DVERTEXBUFFER_DESC, Pool)
AQ_CHECK_FIELD(D3DVERTEXBUFFER_DESC, Size)
AQ_CHECK_FIELD(D3DVERTEXBUFFER_DESC, FVF)

AQ_CHECK_SIZE(GUID)
AQ_CHECK_FIELD(GUID, Data1)
AQ_CHECK_FIELD(GUID, Data2)
AQ_CHECK_FIELD(GUID, Data3)
AQ_CHECK_FIELD(GUID, Data4)

// D3DX's vectors and matrix, which the drawing code hands to the device as the Direct3D structures.
AQ_CHECK_SIZE(D3DXVECTOR3)
AQ_CHECK_FIELD(D3DXVECTOR3, x)
AQ_CHECK_FIELD(D3DXVECTOR3, z)
AQ_CHECK_SIZE(D3DXVECTOR4)
AQ_CHECK_FIELD(D3DXVECTOR4, x)
AQ_CHECK_FIELD(D3DXVECTOR4, w)
AQ_CHECK_SIZE(D3DXMATRIX)
AQ_CHECK_FIELD(D3DXMATRIX, _11)
AQ_CHECK_FIELD(D3DXMATRIX, _44)

// The structures the system packs to 4 bytes (a pointer or a 64-bit field after an odd number of 32-bit
// ones) are copied field by field; their fields still have the system's sizes.
#define AQ_CHECK_FIELD_SIZE(type, field)                                                                     \
    static_assert(sizeof(layer::type::field) == sizeof(type::field), #type "::" #field " differs in size");
AQ_CHECK_FIELD_SIZE(D3DPRESENT_PARAMETERS, hDeviceWindow)
AQ_CHECK_FIELD_SIZE(D3DPRESENT_PARAMETERS, BackBufferFormat)
AQ_CHECK_FIELD_SIZE(D3DLOCKED_RECT, Pitch)
AQ_CHECK_FIELD_SIZE(D3DLOCKED_RECT, pBits)
AQ_CHECK_FIELD_SIZE(D3DADAPTER_IDENTIFIER9, Driver)
AQ_CHECK_FIELD_SIZE(D3DADAPTER_IDENTIFIER9, Description)
AQ_CHECK_FIELD_SIZE(D3DADAPTER_IDENTIFIER9, DeviceName)
AQ_CHECK_FIELD_SIZE(D3DADAPTER_IDENTIFIER9, DriverVersion)
AQ_CHECK_FIELD_SIZE(D3DADAPTER_IDENTIFIER9, DeviceIdentifier)
