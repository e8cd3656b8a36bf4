// Orb: a glowing body lit from the eye.
#version 120
varying float Rim;

void main() {
    vec3 ecPos = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 tnorm = normalize(gl_NormalMatrix * gl_Normal);
    Rim = abs(dot(tnorm, normalize(-ecPos)));
    gl_Position = ftransform();
}
