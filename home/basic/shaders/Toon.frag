// Toon shading: black edges where the surface turns away, a flat colour, a hard highlight.
#version 120
uniform float Edge;
uniform float Phong;
uniform vec3 DiffuseColor;
uniform vec3 PhongColor;
varying vec3 Normal;
varying vec3 EyePos;

void main() {
    vec3 n = normalize(Normal);
    vec3 v = normalize(-EyePos);
    vec3 color = DiffuseColor;
    float f = dot(v, n);
    if (abs(f) < Edge) color = vec3(0.0);
    if (f > Phong) color = PhongColor;
    gl_FragColor = vec4(color, 1.0);
}
