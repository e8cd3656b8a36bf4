// Wood without noise: rings about the model's z axis, lit diffusely.
#version 120
uniform float Scale;
uniform vec3 LightPosition;
varying float LightIntensity;
varying vec3 MCposition;

void main() {
    vec3 ecPos = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 tnorm = normalize(gl_NormalMatrix * gl_Normal);
    MCposition = vec3(gl_Vertex) * Scale;
    LightIntensity = 0.3 + 0.7 * abs(dot(normalize(LightPosition - ecPos), tnorm));
    gl_Position = ftransform();
}
