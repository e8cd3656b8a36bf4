// Fire: model-space position for the noise lookup and a diffuse light intensity.
#version 120
uniform vec3 LightPosition;
uniform float Scale;
varying float LightIntensity;
varying vec3 MCposition;

void main() {
    vec3 ecPos = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 tnorm = normalize(gl_NormalMatrix * gl_Normal);
    MCposition = vec3(gl_Vertex) * Scale;
    LightIntensity = 0.4 + 0.6 * abs(dot(normalize(LightPosition - ecPos), tnorm));
    gl_Position = ftransform();
}
