// Toon shading: the eye-space normal and position for the bands.
#version 120
varying vec3 Normal;
varying vec3 EyePos;

void main() {
    Normal = normalize(gl_NormalMatrix * gl_Normal);
    EyePos = vec3(gl_ModelViewMatrix * gl_Vertex);
    gl_Position = ftransform();
}
