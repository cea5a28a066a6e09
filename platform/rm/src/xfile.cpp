// .x mesh files through assimp, kept in the file's left-handed coordinates.
#include "objects.h"

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <QFileInfo>

#include <cstring>
#include <dlfcn.h>

namespace rm {

namespace {
// assimp, with its many importers, is opened for each mesh read and closed after it rather than
// held from the start: the program reads its one mesh only once a sound is chosen, and the
// library's megabytes would otherwise stay with it, and with the sound's buffer, while it runs.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

// Under the leak checker the library stays open: what assimp itself leaks (its .x reader keeps
// what it allocated for a file cut short) is then still named by the library at the exit's check.
struct AssimpCalls {
    void* lib = nullptr;
    decltype(&aiImportFile) import = nullptr;
    decltype(&aiReleaseImport) release = nullptr;
    decltype(&aiGetMaterialColor) colour = nullptr;

    AssimpCalls() {
        lib = dlopen(ASSIMP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return;
        import = reinterpret_cast<decltype(import)>(dlsym(lib, "aiImportFile"));
        release = reinterpret_cast<decltype(release)>(dlsym(lib, "aiReleaseImport"));
        colour = reinterpret_cast<decltype(colour)>(dlsym(lib, "aiGetMaterialColor"));
        if (!import || !release || !colour)
            import = nullptr;
    }
    ~AssimpCalls() {
        if (lib && !kLeakChecked)
            dlclose(lib);
    }
    AssimpCalls(const AssimpCalls&) = delete;
    AssimpCalls& operator=(const AssimpCalls&) = delete;
};

glm::dmat4 ToGlm(const aiMatrix4x4& m) {
    // assimp is row-major with translation in the last column; glm is column-major.
    glm::dmat4 g;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            g[c][r] = m[r][c];
    return g;
}

void Collect(const AssimpCalls& ai, const aiScene* scene, const aiNode* node, const glm::dmat4& parent,
             const char* name, bool selected, Geometry& out) {
    glm::dmat4 world = parent * ToGlm(node->mTransformation);
    selected = selected || (name && std::strcmp(node->mName.C_Str(), name) == 0);
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
        if (!selected && !(name && std::strcmp(mesh->mName.C_Str(), name) == 0))
            continue;
        glm::vec3 colour(1.0f);
        aiColor4D diffuse;
        if (mesh->mMaterialIndex < scene->mNumMaterials &&
            ai.colour(scene->mMaterials[mesh->mMaterialIndex], AI_MATKEY_COLOR_DIFFUSE, &diffuse) ==
                AI_SUCCESS)
            colour = {diffuse.r, diffuse.g, diffuse.b};
        uint32_t base = static_cast<uint32_t>(out.positions.size());
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            const aiVector3D& p = mesh->mVertices[v];
            out.positions.push_back(glm::vec3(world * glm::dvec4(p.x, p.y, p.z, 1.0)));
        }
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices != 3)
                continue; // points and lines left over after triangulation
            out.faces.push_back({{base + face.mIndices[0], base + face.mIndices[1], base + face.mIndices[2]},
                                 glm::vec3(0.0f),
                                 colour});
        }
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        Collect(ai, scene, node->mChildren[i], world, name, selected, out);
}
} // namespace

HRESULT LoadXFile(const char* path, const char* name, Geometry& out) {
    QFileInfo info(QString::fromLocal8Bit(path));
    if (!info.isFile())
        return D3DRMERR_FILENOTFOUND;
    const AssimpCalls ai;
    if (!ai.import)
        return D3DRMERR_BADFILE;
    // The .x reader converts to right-handed coordinates and flips the winding; the two extra
    // steps convert back, so the mesh is not mirrored in our left-handed scene.
    const aiScene* scene = ai.import(path, aiProcess_Triangulate | aiProcess_MakeLeftHanded |
                                               aiProcess_FlipWindingOrder | aiProcess_SortByPType);
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        if (scene)
            ai.release(scene);
        return D3DRMERR_BADFILE;
    }
    Geometry geo;
    Collect(ai, scene, scene->mRootNode, glm::dmat4(1.0), name, name == nullptr, geo);
    ai.release(scene);
    if (geo.faces.empty())
        return name ? D3DRMERR_NOTFOUND : D3DRMERR_BADFILE;
    out = std::move(geo);
    return D3DRM_OK;
}

} // namespace rm
