// Inferno: model-space position for the noise lookup.
#version 120
uniform float Scale;
varying vec3 MCposition;
varying float LightIntensity;

void main() {
    vec3 tnorm = normalize(gl_NormalMatrix * gl_Normal);
    MCposition = vec3(gl_Vertex) * Scale;
    LightIntensity = 0.5 + 0.5 * abs(tnorm.z);
    gl_Position = ftransform();
}
