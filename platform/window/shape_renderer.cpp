/*
 * Draws lists of boxes, spheres and cylinders as instances of three unit meshes. The constructor
 * links the shader program and buildMeshes uploads the meshes, each with a vertex array that also
 * describes its instance buffer. draw sorts the list into opaque and see-through buckets by shape,
 * and drawPass uploads a bucket and draws it with one call. Attribute locations tie the shader
 * source, the Vertex and Instance structs and buildMeshes together, so they have to change
 * together.
 */
#include "platform/window/shape_renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>
#include <string>

namespace skirmish {

namespace {

// The sun: from above, a little from the front left, so walls facing different ways differ.
constexpr Vec3 kLightDirection{-0.35f, -1.0f, -0.25f};

// The model matrix takes four locations, 2 to 5, one for each column, which is why the colour sits
// at 6. buildMeshes sets up the same numbers.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in mat4 model;
layout(location = 6) in vec4 colour;
uniform mat4 viewProjection;
out vec3 worldNormal;
out vec3 worldPosition;
out vec4 baseColour;
void main() {
  vec4 world = model * vec4(position, 1.0);
  worldPosition = world.xyz;
  // Exact for the unit shapes: their normals stay parallel under a scale along their axes.
  worldNormal = mat3(model) * normal;
  baseColour = colour;
  gl_Position = viewProjection * world;
}
)";

// The parts of the light add up to about 1 for a face looking straight up (0.25 + 0.2 + 0.6 *
// 0.92) and to 0.25 for one looking down. The haze is distance / 400, so 0.25 at 100 units, and
// stops growing at 140 units, where it reaches 0.35.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 worldNormal;
in vec3 worldPosition;
in vec4 baseColour;
uniform vec3 lightDirection;
uniform vec3 eye;
out vec4 fragment;
void main() {
  vec3 n = normalize(worldNormal);
  float sun = max(dot(n, -lightDirection), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  vec3 lit = baseColour.rgb * (0.25 + 0.2 * sky + 0.6 * sun);
  // A light haze with distance keeps far walls apart from near ones.
  float haze = clamp(length(worldPosition - eye) / 400.0, 0.0, 0.35);
  fragment = vec4(mix(lit, vec3(0.75, 0.82, 0.9), haze), baseColour.a);
}
)";

// Uploaded to GL byte for byte; buildMeshes takes the stride and offsets from this layout.
struct Vertex {
  Vec3 position;
  Vec3 normal;
};

struct Geometry {
  std::vector<Vertex> vertices;
  std::vector<unsigned> indices;

  // Splits the quad along its a-c diagonal. The corners must run counter-clockwise seen from
  // outside, or culling removes the face.
  void quad(unsigned a, unsigned b, unsigned c, unsigned d) { indices.insert(indices.end(), {a, b, c, a, c, d}); }
  unsigned vertex(const Vec3& p, const Vec3& n) {
    vertices.push_back({p, n});
    return static_cast<unsigned>(vertices.size() - 1);
  }
};

// A cube of side 1 around the origin. Corners are not shared between faces, since each face needs
// its own flat normal: 6 faces give 24 vertices and 36 indices.
Geometry box() {
  Geometry g;
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      Vec3 n(0.0f);
      n[axis] = side;
      Vec3 u(0.0f), v(0.0f);
      u[(axis + 1) % 3] = 1.0f;
      v[(axis + 2) % 3] = 1.0f;
      // u x v must point along n. For axis 0, u = y and v = z give +x; swapping them gives -x for
      // the opposite side.
      if (side < 0.0f) std::swap(u, v);  // counter-clockwise seen from outside
      const Vec3 c = n * 0.5f;
      const unsigned a = g.vertex(c - u * 0.5f - v * 0.5f, n);
      const unsigned b = g.vertex(c + u * 0.5f - v * 0.5f, n);
      const unsigned d = g.vertex(c + u * 0.5f + v * 0.5f, n);
      const unsigned e = g.vertex(c - u * 0.5f + v * 0.5f, n);
      g.quad(a, b, d, e);
    }
  }
  return g;
}

// A sphere of diameter 1, in rings from the top pole to the bottom one. Each ring repeats its
// first vertex at the end, so at() steps by segments + 1. With 20 segments there are 10 bands,
// hence 11 * 21 = 231 vertices.
Geometry sphere(int segments) {
  Geometry g;
  const int rings = segments / 2;
  for (int r = 0; r <= rings; ++r) {
    const float phi = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= segments; ++s) {
      const float theta = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
      // The minus on z makes growing theta run to the right seen from outside, which the corner
      // order of the quads below relies on.
      const Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), -std::sin(phi) * std::sin(theta));
      g.vertex(n * 0.5f, n);
    }
  }
  const auto at = [&](int r, int s) { return static_cast<unsigned>(r * (segments + 1) + s); };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) g.quad(at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1));
  }
  return g;
}

// Radius 0.5 and height 1 along y. The rims exist twice, once with outward normals for the wall
// and once with vertical ones for the caps; sharing them would shade the edge as if it were
// rounded.
Geometry cylinder(int segments) {
  Geometry g;
  const auto ring = [&](float y, bool side) {
    const unsigned first = static_cast<unsigned>(g.vertices.size());
    for (int s = 0; s <= segments; ++s) {
      const float theta = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
      const Vec3 out(std::cos(theta), 0.0f, -std::sin(theta));
      g.vertex(out * 0.5f + Vec3(0.0f, y, 0.0f), side ? out : Vec3(0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f));
    }
    return first;
  };
  const unsigned bottom = ring(-0.5f, true);
  const unsigned top = ring(0.5f, true);
  for (int s = 0; s < segments; ++s) {
    const unsigned i = static_cast<unsigned>(s);
    g.quad(bottom + i, bottom + i + 1, top + i + 1, top + i);
  }
  for (float y : {-0.5f, 0.5f}) {
    const unsigned rim = ring(y, false);
    const unsigned centre = g.vertex(Vec3(0.0f, y, 0.0f), Vec3(0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f));
    for (int s = 0; s < segments; ++s) {
      const unsigned i = static_cast<unsigned>(s);
      // The caps face opposite ways, so the lower one lists its rim backwards to stay
      // counter-clockwise from outside.
      if (y > 0.0f) {
        g.indices.insert(g.indices.end(), {centre, rim + i, rim + i + 1});
      } else {
        g.indices.insert(g.indices.end(), {centre, rim + i + 1, rim + i});
      }
    }
  }
  return g;
}

unsigned compile(GLenum kind, const char* source) {
  const unsigned shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  // Throwing here, and in link, means no ShapeRenderer comes into being without a linked program.
  if (ok == 0) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    throw std::runtime_error(std::string("shape shader: ") + log);
  }
  return shader;
}

unsigned link() {
  const unsigned vs = compile(GL_VERTEX_SHADER, kVertexShader);
  const unsigned fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  const unsigned program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Shaders still attached to a program are just marked for deletion; GL frees them along with the
  // program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == 0) throw std::runtime_error("shape shader: the program did not link");
  return program;
}

// Levels 0 to 3 give 8, 12, 16 and 20 segments; values outside are clamped.
int segmentsFor(int detail) { return 8 + 4 * std::clamp(detail, 0, 3); }

}  // namespace

ShapeRenderer::ShapeRenderer(int detail) : program_(link()) {
  viewProjection_ = glGetUniformLocation(program_, "viewProjection");
  lightDirection_ = glGetUniformLocation(program_, "lightDirection");
  eye_ = glGetUniformLocation(program_, "eye");
  buildMeshes(detail);
}

ShapeRenderer::~ShapeRenderer() {
  freeMeshes();
  glDeleteProgram(program_);
}

void ShapeRenderer::buildMeshes(int detail) {
  freeMeshes();
  // Kept as given, not clamped, because draw compares it with its own argument. A clamped copy
  // would make a level of 5 rebuild the meshes at every draw.
  detail_ = detail;
  const int segments = segmentsFor(detail);
  // draw uses the number of ShapeDraw::shape as the index, so this order has to match that
  // numbering.
  const std::array<Geometry, kShapes> shapes{box(), sphere(segments), cylinder(segments)};
  for (int i = 0; i < kShapes; ++i) {
    const Geometry& g = shapes[static_cast<std::size_t>(i)];
    Mesh& m = meshes_[static_cast<std::size_t>(i)];
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(Vertex)), g.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glGenBuffers(1, &m.indices);
    // The bound vertex array records this binding, so drawPass need not bind the indices again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(unsigned)),
                 g.indices.data(), GL_STATIC_DRAW);
    m.indexCount = static_cast<int>(g.indices.size());
    glGenBuffers(1, &m.instances);
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    for (int column = 0; column < 4; ++column) {
      const GLuint location = static_cast<GLuint>(2 + column);
      glEnableVertexAttribArray(location);
      glVertexAttribPointer(
          location, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
          reinterpret_cast<void*>(offsetof(Instance, model) + sizeof(Vec4) * static_cast<std::size_t>(column)));
      // Divisor 1 advances the attribute once for each instance, not for each vertex.
      glVertexAttribDivisor(location, 1);
    }
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(offsetof(Instance, colour)));
    glVertexAttribDivisor(6, 1);
  }
  glBindVertexArray(0);
}

void ShapeRenderer::freeMeshes() {
  for (Mesh& m : meshes_) {
    if (m.vao == 0) continue;
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
    glDeleteBuffers(1, &m.instances);
    glDeleteVertexArrays(1, &m.vao);
    // Zeroing the names makes a second call harmless, and lets buildMeshes call this before the
    // first build.
    m = Mesh{};
  }
}

void ShapeRenderer::clear(const Vec3& background, Vec2 viewport) {
  glViewport(0, 0, static_cast<GLsizei>(viewport.x), static_cast<GLsizei>(viewport.y));
  glClearColor(background.r, background.g, background.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ShapeRenderer::draw(const DrawList& list, const View& view, const Vec3& background, Vec2 viewport, int detail) {
  if (detail != detail_) buildMeshes(detail);
  for (int i = 0; i < kShapes; ++i) {
    // clear() on a vector keeps its capacity, so later frames reuse the memory.
    opaque_[static_cast<std::size_t>(i)].clear();
    transparent_[static_cast<std::size_t>(i)].clear();
  }
  for (const ShapeDraw& s : list.shapes()) {
    auto& bucket = s.colour.a < 1.0f ? transparent_ : opaque_;
    bucket[static_cast<std::size_t>(s.shape)].push_back({s.model, s.colour});
  }
  clear(background, viewport);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the views mirror x (view.h)
  glUseProgram(program_);
  const Mat4 vp = view.projection * view.view;
  glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(vp));
  // The shader uses this vector as it comes. Its raw length is about 1.09, which would make the
  // sun some 9% too bright.
  const Vec3 light = glm::normalize(kLightDirection);
  glUniform3fv(lightDirection_, 1, glm::value_ptr(light));
  glUniform3fv(eye_, 1, glm::value_ptr(view.eye));
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  drawPass(false);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The depth test stays on, so opaque shapes still hide see-through ones, but see-through shapes
  // do not block each other.
  glDepthMask(GL_FALSE);
  drawPass(true);
  // glClear obeys the depth mask: left off, the next clear would keep the old depths. The rest
  // returns to GL's defaults for whatever draws next.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
}

void ShapeRenderer::drawPass(bool transparent) {
  auto& buckets = transparent ? transparent_ : opaque_;
  for (int i = 0; i < kShapes; ++i) {
    const auto& instances = buckets[static_cast<std::size_t>(i)];
    if (instances.empty()) continue;
    const Mesh& m = meshes_[static_cast<std::size_t>(i)];
    glBindVertexArray(m.vao);
    // The vertex array remembers which buffer feeds the attributes but not the GL_ARRAY_BUFFER
    // binding, which the upload below needs.
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    // Orphaning the buffer each frame lets the driver keep drawing the last one meanwhile.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(instances.size()));
  }
}

}  // namespace skirmish
